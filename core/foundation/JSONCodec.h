#pragma once

#include "core/foundation/Errors.h"
#include "core/foundation/JSONValue.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/Timestamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <cmath>
#include <concepts>
#include <exception>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

// Strict record coding over JSONValue.
//
// A record opts in with two functions found next to it by argument-dependent lookup:
//
//     void decodeFields(const JSONFieldReader& reader, AccountInfo& info)
//     {
//         reader.required("email", info.email);
//         reader.optional("displayName", info.displayName);
//         reader.optional("providers", info.providers);
//     }
//     void encodeFields(JSONFieldWriter& writer, const AccountInfo& info)
//     {
//         writer.field("email", info.email);
//         writer.field("displayName", info.displayName); // an empty optional is left out
//         writer.field("providers", info.providers);
//     }
//
// and is then read with decodeJSON<AccountInfo>(value) and written with encodeJSON(info).
//
// Rules: a null member counts as absent; `required` fails on an absent member, `optional` leaves a plain field
// as it was (its default) and resets a std::optional. A member of the wrong JSON type fails the whole decode, as
// does a record read from a non-object, an integer field given a fraction or a number outside its range, an
// unknown enum raw value and an unreadable timestamp or UUID.
//
// Supported field types: JSONValue, JSONObject, bool, integers, floating point, QString, QDateTime (timestamp
// text), QUuid, enums with a RawValues table, std::optional<T>, QList<T>, std::vector<T>, records, and any type
// with a JSONCoder<T> specialisation holding
//     static void decode(const JSONValue&, T&, const JSONCodingPath&);   // fail through path.fail(...)
//     static JSONValue encode(const T&);

namespace vantrop {

// The position of the value being decoded, kept on the stack as a chain of member names and indexes.
class JSONCodingPath {
public:
    JSONCodingPath() noexcept = default;
    JSONCodingPath(const JSONCodingPath& parent, QAnyStringView member) noexcept : m_parent(&parent), m_member(member)
    {}
    JSONCodingPath(const JSONCodingPath& parent, qsizetype index) noexcept : m_parent(&parent), m_index(index) {}
    JSONCodingPath(const JSONCodingPath&) = delete;
    JSONCodingPath& operator=(const JSONCodingPath&) = delete;

    QString text() const
    {
        if (!m_parent)
            return {};
        QString prefix = m_parent->text();
        if (m_index >= 0)
            return prefix + QLatin1Char('[') + QString::number(m_index) + QLatin1Char(']');
        return prefix.isEmpty() ? m_member.toString() : prefix + QLatin1Char('.') + m_member.toString();
    }

    [[noreturn]] void fail(const QString& reason) const { throw JSONDecodeError(text(), reason); }

private:
    const JSONCodingPath* m_parent = nullptr;
    QAnyStringView m_member;
    qsizetype m_index = -1;
};

// Specialise for a type with its own JSON form (see the top of this file).
template <class T> struct JSONCoder {};

class JSONFieldReader;
class JSONFieldWriter;

namespace jsoncodec_detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> struct ListElement {
    using type = void;
};
template <class T> struct ListElement<QList<T>> {
    using type = T;
};
template <class T> struct ListElement<std::vector<T>> {
    using type = T;
};

template <class T>
concept CustomCoded = requires(const JSONValue& value, T& out, const JSONCodingPath& path)
{
    JSONCoder<T>::decode(value, out, path);
    {
        JSONCoder<T>::encode(std::as_const(out))
        } -> std::convertible_to<JSONValue>;
};

template <class T>
concept List = !std::is_void_v<typename ListElement<T>::type> && !std::same_as<T, QStringView>;

template <class T>
concept DecodableRecord = requires(const JSONFieldReader& reader, T& out)
{
    decodeFields(reader, out);
};

template <class T>
concept EncodableRecord = requires(JSONFieldWriter& writer, const T& value)
{
    encodeFields(writer, value);
};

} // namespace jsoncodec_detail

template <class T> void decodeJSON(const JSONValue& value, T& out, const JSONCodingPath& path);

// The members of one JSON object being decoded into a record.
class JSONFieldReader {
public:
    JSONFieldReader(const JSONObject& object, const JSONCodingPath& path) noexcept : m_object(object), m_path(path) {}

    // The member must be present and not null.
    template <class T> void required(QAnyStringView name, T& field) const
    {
        const JSONCodingPath path(m_path, name);
        const OptionalRef<JSONValue> member = m_object.value(name);
        if (!member || member->isNull())
            path.fail(QStringLiteral("missing"));
        decodeJSON(*member, field, path);
    }

    // An absent or null member resets a std::optional field and leaves any other field as it was.
    template <class T> void optional(QAnyStringView name, T& field) const
    {
        const OptionalRef<JSONValue> member = m_object.value(name);
        if (!member || member->isNull()) {
            if constexpr (jsoncodec_detail::IsOptional<T>::value)
                field.reset();
            return;
        }
        decodeJSON(*member, field, JSONCodingPath(m_path, name));
    }

    const JSONObject& object() const noexcept { return m_object; }
    const JSONCodingPath& path() const noexcept { return m_path; }
    [[noreturn]] void fail(const QString& reason) const { m_path.fail(reason); }

private:
    const JSONObject& m_object;
    const JSONCodingPath& m_path;
};

template <class T> JSONValue encodeJSON(const T& value);

// Collects the members of a record being encoded, in the order they are written.
class JSONFieldWriter {
public:
    // Stores the encoded value; an empty std::optional is left out.
    template <class T> void field(const QString& name, const T& value)
    {
        if constexpr (jsoncodec_detail::IsOptional<T>::value) {
            if (value)
                m_object.setValue(encodeJSON(*value), name);
        } else {
            m_object.setValue(encodeJSON(value), name);
        }
    }

    JSONObject& object() noexcept { return m_object; }
    JSONObject take() noexcept { return std::move(m_object); }

private:
    JSONObject m_object;
};

// Decodes `value` into `out`, throwing JSONDecodeError. On failure `out` may be partly written.
template <class T> void decodeJSON(const JSONValue& value, T& out, const JSONCodingPath& path)
{
    using namespace jsoncodec_detail;
    if constexpr (CustomCoded<T>) {
        JSONCoder<T>::decode(value, out, path);
    } else if constexpr (std::same_as<T, JSONValue>) {
        out = value;
    } else if constexpr (std::same_as<T, bool>) {
        const std::optional<bool> flag = value.boolValue();
        if (!flag)
            path.fail(QStringLiteral("expected a Bool"));
        out = *flag;
    } else if constexpr (std::integral<T>) {
        const std::optional<double> number = value.numberValue();
        if (!number)
            path.fail(QStringLiteral("expected a number"));
        const double d = *number;
        // [min, 2^digits): both bounds are exact doubles.
        constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (d != std::trunc(d) || !(d >= lowest && d < limit))
            path.fail(QStringLiteral("expected a whole number in range"));
        out = static_cast<T>(d);
    } else if constexpr (std::floating_point<T>) {
        const std::optional<double> number = value.numberValue();
        if (!number)
            path.fail(QStringLiteral("expected a number"));
        out = static_cast<T>(*number);
    } else if constexpr (std::same_as<T, QString>) {
        const OptionalRef<QString> text = value.stringValue();
        if (!text)
            path.fail(QStringLiteral("expected a string"));
        out = *text;
    } else if constexpr (std::same_as<T, QDateTime>) {
        const OptionalRef<QString> text = value.stringValue();
        std::optional<QDateTime> date = text ? parseTimestamp(*text) : std::nullopt;
        if (!date)
            path.fail(QStringLiteral("Not an ISO 8601 timestamp"));
        out = std::move(*date);
    } else if constexpr (std::same_as<T, QUuid>) {
        const std::optional<QUuid> uuid = value.uuidValue();
        if (!uuid)
            path.fail(QStringLiteral("expected a UUID"));
        out = *uuid;
    } else if constexpr (RawEnum<T>) {
        const OptionalRef<QString> text = value.stringValue();
        if (!text)
            path.fail(QStringLiteral("expected a string"));
        const std::optional<T> known = fromRaw<T>(QStringView(*text));
        if (!known)
            path.fail(QStringLiteral("unknown raw value"));
        out = *known;
    } else if constexpr (IsOptional<T>::value) {
        if (value.isNull()) {
            out.reset();
        } else {
            typename T::value_type inner{};
            decodeJSON(value, inner, path);
            out = std::move(inner);
        }
    } else if constexpr (List<T>) {
        const OptionalRef<JSONArray> elements = value.arrayValue();
        if (!elements)
            path.fail(QStringLiteral("expected an array"));
        T list;
        list.reserve(static_cast<decltype(list.size())>(elements->size()));
        for (size_t i = 0; i < elements->size(); ++i) {
            typename ListElement<T>::type element{};
            decodeJSON((*elements)[i], element, JSONCodingPath(path, static_cast<qsizetype>(i)));
            list.push_back(std::move(element));
        }
        out = std::move(list);
    } else if constexpr (std::same_as<T, JSONObject>) {
        const OptionalRef<JSONObject> object = value.objectValue();
        if (!object)
            path.fail(QStringLiteral("expected an object"));
        out = *object;
    } else if constexpr (DecodableRecord<T>) {
        const OptionalRef<JSONObject> object = value.objectValue();
        if (!object)
            path.fail(QStringLiteral("expected an object"));
        decodeFields(JSONFieldReader(*object, path), out);
    } else {
        static_assert(DecodableRecord<T>, "no JSON decoding for this type");
    }
}

// Decodes `value` into `out`, throwing JSONDecodeError. On failure `out` may be partly written.
template <class T> void decodeJSON(const JSONValue& value, T& out)
{
    decodeJSON(value, out, JSONCodingPath());
}

// Decodes a fresh T (value-initialised, so default member values apply to absent optional members).
template <class T> T decodeJSON(const JSONValue& value)
{
    T out{};
    decodeJSON(value, out, JSONCodingPath());
    return out;
}

// Encodes a value: numbers as doubles (the writer writes whole values below 1e15 as integers), an empty
// std::optional as null, lists as arrays, records as objects in the order of their fields.
template <class T> JSONValue encodeJSON(const T& value)
{
    using namespace jsoncodec_detail;
    if constexpr (CustomCoded<T>) {
        return JSONCoder<T>::encode(value);
    } else if constexpr (std::same_as<T, JSONValue> || std::same_as<T, JSONObject> || std::same_as<T, bool> ||
                         std::same_as<T, QString>) {
        return JSONValue(value);
    } else if constexpr (std::integral<T> || std::floating_point<T>) {
        return JSONValue(static_cast<double>(value));
    } else if constexpr (std::same_as<T, QDateTime>) {
        return JSONValue(formatTimestamp(value));
    } else if constexpr (std::same_as<T, QUuid>) {
        return JSONValue::fromUUID(value);
    } else if constexpr (RawEnum<T>) {
        return JSONValue(rawLatin1(value));
    } else if constexpr (IsOptional<T>::value) {
        return value ? encodeJSON(*value) : JSONValue();
    } else if constexpr (List<T>) {
        JSONArray elements;
        elements.reserve(static_cast<size_t>(value.size()));
        for (const auto& element : value)
            elements.push_back(encodeJSON(element));
        return JSONValue(std::move(elements));
    } else if constexpr (EncodableRecord<T>) {
        JSONFieldWriter writer;
        encodeFields(writer, value);
        return JSONValue(writer.take());
    } else {
        static_assert(EncodableRecord<T>, "no JSON encoding for this type");
    }
}

} // namespace vantrop
