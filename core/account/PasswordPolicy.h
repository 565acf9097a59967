// Whether a new password is acceptable before it is sent, and what is wrong with it.
#pragma once

#include <QString>

#include <optional>

namespace vantrop::PasswordPolicy {

// Lengths in UTF-16 units.
inline constexpr int minLength = 8;
inline constexpr int maxLength = 128;

// The rule as text ("password.rule").
QString rule();
// std::nullopt for an acceptable password; otherwise one localised text: the too-long text alone, or the rule with
// the missing parts (length, upper, lower, digit, symbol, in that order).
std::optional<QString> problem(const QString& password);

} // namespace vantrop::PasswordPolicy
