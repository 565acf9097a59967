// The display form of a capture's source.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <utility>

namespace vantrop {

struct SourceLabel {
    enum class Kind {
        name,      // show `name` unchanged (a host or an application name)
        manual,    // the text was typed
        recent,    // the text came from the recent items
        screen,    // recognised on screen, with `app` when known
        clipboard, // copied, with nothing better to name
    };

    Kind kind = Kind::clipboard;
    QString name;               // only with Kind::name
    std::optional<QString> app; // only with Kind::screen

    static SourceLabel named(QString name) { return {Kind::name, std::move(name), std::nullopt}; }
    static SourceLabel manual() { return {Kind::manual, {}, std::nullopt}; }
    static SourceLabel recent() { return {Kind::recent, {}, std::nullopt}; }
    static SourceLabel screen(std::optional<QString> app) { return {Kind::screen, {}, std::move(app)}; }
    static SourceLabel clipboard() { return {Kind::clipboard, {}, std::nullopt}; }

    bool operator==(const SourceLabel&) const = default;
};

inline size_t qHash(const SourceLabel& label, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(label.kind), label.name, label.app.has_value(),
                      label.app.value_or(QString()));
}

} // namespace vantrop
