// The values each user setting may take, for the settings store's check of a loaded file.
#pragma once

#include "core/foundation/AppSettings.h"

#include <QStringList>

namespace vantrop {

// Resets to its default every setting the settings window shows whose value lies outside what it offers: a hot
// key that does not read as one (the quick-translate key may be empty), a detail level, usage mode or language tag
// outside its vocabulary, a dimension list with an unknown name. Returns the keys reset, in stored order. The rule
// the application's SettingsStore is built with.
QStringList resetOutOfRangeSettings(AppSettings& settings);

} // namespace vantrop
