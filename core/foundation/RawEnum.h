#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace vantrop {

// Raw text values of a closed vocabulary. Specialise for each enum with
//   static constexpr std::array<std::pair<E, std::string_view>, N> table{{...}};
// listing every case once, in declaration order, with its ASCII raw text.
template <class E> struct RawValues;

template <class E>
concept RawEnum = requires
{
    RawValues<E>::table;
};

// The raw text of a case, as a view of the table's literal.
template <RawEnum E> constexpr QLatin1StringView rawLatin1(E value)
{
    for (const auto& [e, raw] : RawValues<E>::table) {
        if (e == value) {
            return QLatin1StringView(raw.data(), static_cast<qsizetype>(raw.size()));
        }
    }
    return {};
}

// The raw text of a case (an empty text for a value outside the table).
template <RawEnum E> QString rawValue(E value)
{
    return QString(rawLatin1(value));
}

// The case whose raw text equals `raw` exactly; std::nullopt for unknown text.
template <RawEnum E> std::optional<E> fromRaw(QStringView raw)
{
    for (const auto& [e, text] : RawValues<E>::table) {
        if (raw == QLatin1StringView(text.data(), static_cast<qsizetype>(text.size()))) {
            return e;
        }
    }
    return std::nullopt;
}

template <RawEnum E> std::optional<E> fromRaw(const QString& raw)
{
    return fromRaw<E>(QStringView(raw));
}

// Every case in table order.
template <RawEnum E> constexpr auto allCases()
{
    constexpr auto& table = RawValues<E>::table;
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        cases[i] = table[i].first;
    }
    return cases;
}

} // namespace vantrop
