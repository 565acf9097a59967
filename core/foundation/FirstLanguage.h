// The language choice of the onboarding language step.
#pragma once

#include <QString>

#include <optional>

namespace vantrop {

// The interface and explanation languages chosen at first run, starting from the system language.
struct FirstLanguage {
    QString system; // fixed at creation
    QString app;
    std::optional<QString> explanation;

    explicit FirstLanguage(QString systemLanguage) : system(systemLanguage), app(std::move(systemLanguage)) {}

    // The explicit explanation choice, else the interface language.
    QString explanationLanguage() const { return explanation.value_or(app); }
    // The interface-language setting to store: "auto" while the system language is kept.
    QString storedAppLanguage() const { return app == system ? QStringLiteral("auto") : app; }

    bool operator==(const FirstLanguage&) const = default;
};

} // namespace vantrop
