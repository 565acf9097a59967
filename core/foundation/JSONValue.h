#pragma once

#include "core/foundation/JSONArena.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vantrop {

class JSONValue;
class JSONObject;
class JSONParserState;

// The elements of a JSON array. A std::vector whose memory, for a large parsed document, comes from that
// document's arena (see json::Arena): copies are plain heap vectors.
using JSONArray = std::vector<JSONValue, json::BlockAllocator<JSONValue>>;

// An optional view of a value that lives elsewhere (inside a JSONValue or JSONObject): no copy is made. It reads
// like std::optional (`if (auto s = v.stringValue())`, `*s`, `value_or`) and converts to std::optional<T> by copying.
// It is valid as long as the value it was taken from is neither changed nor destroyed.
template <class T> class OptionalRef {
public:
    constexpr OptionalRef() noexcept = default;
    constexpr OptionalRef(std::nullopt_t) noexcept {}
    constexpr explicit OptionalRef(const T* pointer) noexcept : m_pointer(pointer) {}

    constexpr bool has_value() const noexcept { return m_pointer != nullptr; }
    constexpr explicit operator bool() const noexcept { return m_pointer != nullptr; }
    constexpr const T& operator*() const noexcept { return *m_pointer; }
    constexpr const T* operator->() const noexcept { return m_pointer; }
    constexpr const T* get() const noexcept { return m_pointer; }

    const T& value() const
    {
        if (!m_pointer)
            throw std::bad_optional_access();
        return *m_pointer;
    }

    template <class U> T value_or(U&& fallback) const
    {
        return m_pointer ? *m_pointer : static_cast<T>(std::forward<U>(fallback));
    }

    operator std::optional<T>() const { return m_pointer ? std::optional<T>(*m_pointer) : std::nullopt; }

    friend constexpr bool operator==(const OptionalRef& ref, std::nullopt_t) noexcept { return !ref.m_pointer; }
    friend bool operator==(const OptionalRef& ref, const T& other) { return ref.m_pointer && *ref.m_pointer == other; }

private:
    const T* m_pointer = nullptr;
};

// A JSON object: members keep the order of their first insertion; a name occurs at most once. Names are compared
// by their canonical (NFC) forms and keep the spelling of their first insertion. Equality and hashing ignore
// member order.
class JSONObject {
public:
    using Entry = std::pair<QString, JSONValue>;
    using Entries = std::vector<Entry, json::BlockAllocator<Entry>>;
    using const_iterator = Entries::const_iterator;

    // Slot returned by operator[]: assigning a value stores it, assigning std::nullopt removes the member.
    class MemberSlot {
    public:
        MemberSlot& operator=(std::optional<JSONValue> value);

    private:
        friend class JSONObject;
        MemberSlot(JSONObject& object, QString name) : m_object(object), m_name(std::move(name)) {}
        JSONObject& m_object;
        QString m_name;
    };

    JSONObject() noexcept;
    // From ordered (name, value) pairs: a repeated name keeps the place of its first appearance and its last value.
    JSONObject(std::initializer_list<Entry> pairs);
    explicit JSONObject(std::vector<Entry> pairs);
    template <class Range> static JSONObject fromPairs(const Range& pairs);

    JSONObject(const JSONObject& other);
    JSONObject(JSONObject&& other) noexcept;
    JSONObject& operator=(const JSONObject& other);
    JSONObject& operator=(JSONObject&& other) noexcept;
    ~JSONObject();

    // The member's value, or nothing when the name is absent.
    OptionalRef<JSONValue> value(QAnyStringView name) const;
    bool contains(QAnyStringView name) const;

    // With a value: stores it (a new name goes last, a known name keeps its place). With nothing: removes the
    // member, the other names keeping their order.
    void setValue(std::optional<JSONValue> value, const QString& name);
    MemberSlot operator[](const QString& name) { return MemberSlot(*this, name); }

    // Reads the member (or nothing), lets `change` modify it, then stores the outcome with setValue.
    template <class F> void update(const QString& name, F&& change);

    // (name, value) pairs in key order; iterating the object yields the same list.
    const Entries& entries() const noexcept { return m_entries; }
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;
    bool isEmpty() const noexcept;
    qsizetype size() const noexcept;
    QStringList keys() const;

    bool operator==(const JSONObject& other) const;
    // Found only through argument-dependent lookup, so it never captures qHash calls on convertible types.
    friend size_t qHash(const JSONObject& object, size_t seed = 0) noexcept { return object.hashMembers(seed); }

private:
    friend class JSONParserState;
    friend class JSONValue;
    struct Index;
    static constexpr size_t linearLimit = 12; // objects up to this size are searched without a hash table

    QStringView canonicalName(size_t entry) const noexcept;
    qsizetype find(QStringView canonicalName) const noexcept;
    void insertOrAssign(QString&& name, JSONValue&& value, bool ascii);
    void append(QString&& name, QString&& canonical, JSONValue&& value);
    void addSlot(size_t entry);
    void rebuildSlots();
    size_t hashMembers(size_t seed) const noexcept;

    Entries m_entries;
    std::unique_ptr<Index> m_index; // canonical forms and a hash table; absent for small all-NFC objects
};

// The program's JSON value: bool, number (always a double), string, array, object or null. A value type.
class JSONValue {
public:
    enum class Kind : std::uint8_t { boolean, number, string, array, object, null };

    JSONValue() noexcept;
    JSONValue(std::nullptr_t) noexcept;
    JSONValue(bool flag) noexcept;
    template <std::integral I>
    requires(!std::same_as<std::remove_cv_t<I>, bool>) JSONValue(I number)
    noexcept : JSONValue(static_cast<double>(number)) {}
    JSONValue(double number) noexcept;
    JSONValue(const QString& text);
    JSONValue(QString&& text) noexcept;
    JSONValue(const char* utf8);
    JSONValue(QLatin1StringView text);
    JSONValue(QStringView text);
    JSONValue(const JSONArray& elements);
    JSONValue(JSONArray&& elements) noexcept;
    JSONValue(const JSONObject& object);
    JSONValue(JSONObject&& object) noexcept;
    template <class T>
    requires std::convertible_to<const T&, JSONValue> JSONValue(const QList<T>& list);
    template <class T>
    requires std::convertible_to<const T&, JSONValue> JSONValue(const std::vector<T>& list);
    // Pointers other than UTF-8 text would silently become bool.
    template <class T>
    requires(!std::same_as<std::remove_cv_t<T>, char>) JSONValue(T*)
    = delete;

    JSONValue(const JSONValue& other);
    JSONValue(JSONValue&& other) noexcept;
    JSONValue& operator=(const JSONValue& other);
    JSONValue& operator=(JSONValue&& other) noexcept;
    ~JSONValue();

    static JSONValue object(std::initializer_list<JSONObject::Entry> pairs);
    static JSONValue object(std::vector<JSONObject::Entry> pairs);
    // The UUID's 36-character text in lower case.
    static JSONValue fromUUID(const QUuid& uuid);
    static JSONValue stringOrNull(const std::optional<QString>& text);

    Kind kind() const noexcept { return static_cast<Kind>(m_value.index()); }
    bool isNull() const noexcept { return kind() == Kind::null; }
    bool isBool() const noexcept { return kind() == Kind::boolean; }
    bool isNumber() const noexcept { return kind() == Kind::number; }
    bool isString() const noexcept { return kind() == Kind::string; }
    bool isArray() const noexcept { return kind() == Kind::array; }
    bool isObject() const noexcept { return kind() == Kind::object; }

    // Accessors never convert between kinds: "1" is no number, 1 is no Bool, null is no empty text.
    OptionalRef<JSONValue> member(QAnyStringView name) const;
    OptionalRef<QString> stringValue() const noexcept
    {
        const Text* text = std::get_if<Text>(&m_value);
        return OptionalRef<QString>(text ? &text->text : nullptr);
    }
    std::optional<double> numberValue() const noexcept;
    // A whole number within the 32-bit range.
    std::optional<qint32> int32Value() const noexcept;
    std::optional<bool> boolValue() const noexcept;
    OptionalRef<JSONArray> arrayValue() const noexcept
    {
        return OptionalRef<JSONArray>(std::get_if<JSONArray>(&m_value));
    }
    OptionalRef<JSONValue> element(qsizetype at) const noexcept;
    OptionalRef<JSONObject> objectValue() const noexcept
    {
        return OptionalRef<JSONObject>(std::get_if<JSONObject>(&m_value));
    }
    // A string of the form 8-4-4-4-12 hexadecimal digits (either case); nothing for any other text or kind.
    std::optional<QUuid> uuidValue() const;

    // Structural equality: numbers by IEEE equality, strings by canonical equivalence, objects ignore order.
    bool isEqual(const JSONValue& other) const;
    bool operator==(const JSONValue& other) const { return isEqual(other); }
    // Found only through argument-dependent lookup, so it never captures qHash calls on convertible types.
    friend size_t qHash(const JSONValue& value, size_t seed = 0) noexcept { return hashOf(value, seed); }

    // The compact text of the value, and its UTF-8 bytes.
    QString text() const;
    QByteArray data() const;
    // The writer's text for a number: "null" when not finite, an integer below 1e15 in magnitude, else the
    // shortest text that reads back as the same double.
    static QString numberText(double number);

private:
    friend class JSONParserState;
    friend class JSONObject;

    enum TextForm : std::uint8_t { formUnknown, formNFC, formNotNFC };

    // A string with its NFC state, cached on first need. The state lives beside the text, inside the variant's
    // largest alternative, so a value takes 40 bytes.
    struct Text {
        explicit Text(QString value, TextForm state = formUnknown) noexcept : text(std::move(value)), form(state) {}
        Text(const Text& other) : text(other.text), form(other.form.load(std::memory_order_relaxed)) {}
        Text(Text&& other) noexcept : text(std::move(other.text)), form(other.form.load(std::memory_order_relaxed)) {}
        Text& operator=(const Text& other)
        {
            text = other.text;
            form.store(other.form.load(std::memory_order_relaxed), std::memory_order_relaxed);
            return *this;
        }
        Text& operator=(Text&& other) noexcept
        {
            const std::uint8_t state = other.form.load(std::memory_order_relaxed);
            text = std::move(other.text);
            form.store(state, std::memory_order_relaxed);
            return *this;
        }

        QString text;
        mutable std::atomic<std::uint8_t> form;
    };

    JSONValue(QString&& text, TextForm form) noexcept;
    bool textIsNFC() const;
    static size_t hashOf(const JSONValue& value, size_t seed) noexcept;

    std::variant<bool, double, Text, JSONArray, JSONObject, std::nullptr_t> m_value;
};

// ---- inline definitions that need both types complete ----

inline JSONObject::const_iterator JSONObject::begin() const noexcept
{
    return m_entries.begin();
}

inline JSONObject::const_iterator JSONObject::end() const noexcept
{
    return m_entries.end();
}

inline bool JSONObject::isEmpty() const noexcept
{
    return m_entries.empty();
}

inline qsizetype JSONObject::size() const noexcept
{
    return static_cast<qsizetype>(m_entries.size());
}

template <class T>
requires std::convertible_to<const T&, JSONValue> JSONValue::JSONValue(const QList<T>& list)
    : m_value(std::in_place_type<JSONArray>)
{
    auto& elements = std::get<JSONArray>(m_value);
    elements.reserve(static_cast<size_t>(list.size()));
    for (const T& element : list)
        elements.emplace_back(element);
}

template <class T>
requires std::convertible_to<const T&, JSONValue> JSONValue::JSONValue(const std::vector<T>& list)
    : m_value(std::in_place_type<JSONArray>)
{
    auto& elements = std::get<JSONArray>(m_value);
    elements.reserve(list.size());
    for (const T& element : list)
        elements.emplace_back(element);
}

template <class Range> JSONObject JSONObject::fromPairs(const Range& pairs)
{
    JSONObject object;
    for (const auto& [name, value] : pairs)
        object.setValue(JSONValue(value), QString(name));
    return object;
}

template <class F> void JSONObject::update(const QString& name, F&& change)
{
    std::optional<JSONValue> current = value(name);
    std::invoke(std::forward<F>(change), current);
    setValue(std::move(current), name);
}

inline JSONObject::MemberSlot& JSONObject::MemberSlot::operator=(std::optional<JSONValue> value)
{
    m_object.setValue(std::move(value), m_name);
    return *this;
}

} // namespace vantrop

template <> struct std::hash<vantrop::JSONValue> {
    size_t operator()(const vantrop::JSONValue& value) const noexcept { return qHash(value, 0); }
};

template <> struct std::hash<vantrop::JSONObject> {
    size_t operator()(const vantrop::JSONObject& object) const noexcept { return qHash(object, 0); }
};
