// The ten languages the application supports, and the mapping of any language tag onto them.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop {

// Canonical language tags: "zh-CN", "zh-TW", "ja", "es", "pt-BR", "ms", "id", "ko", "vi", "en".
namespace LanguageTags {

inline const QString english = QStringLiteral("en");

// The canonical tags in their fixed order.
const QStringList& supported();

// The canonical tag of any tag (system locales, stored settings, pack file names, server values), or none.
std::optional<QString> normalize(const std::optional<QString>& tag);
// The canonical tag of the first entry that normalises, or none.
std::optional<QString> firstSupported(const QStringList& tags);
// As firstSupported(), "en" when no entry normalises.
QString firstSupportedOrEnglish(const QStringList& tags);

} // namespace LanguageTags
} // namespace vantrop
