#pragma once

#include "core/foundation/AppSettings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace vantrop {

// What the settings window lists of the per-application auto pop-up entries: the header counts and the rows
// (application identities), filtered by a search text and kept stable while the user flips switches.
struct AutoPopAppList {
    // Stored entries, and those of them for which the auto pop-up is on.
    static std::pair<int, int> counts(const AppSettings& settings);

    // The identities to list, sorted by name (else identity) in natural order: search matches when the trimmed
    // query is not empty, else the entries that isListed keeps.
    static QStringList rows(const AppSettings& settings, const std::optional<QString>& query);

    // The rows shown before that still have an entry, in their order, then the fresh rows not among them.
    static QStringList rows(const QStringList& apps, const QStringList& fresh, const AppSettings& settings);

    // The rule without a search text: in mode "all" the exceptions (switched off, or native text on its own),
    // in mode "chosen" the applications switched on, in mode "off" nothing.
    static bool isListed(const AppSettings& settings, const QString& appIdentity);

    // Whether the trimmed search text occurs in the name or in the identity after its first dot, ignoring
    // letter case and character width.
    static bool matches(const QString& appIdentity, const AutoPopApp& app, const QString& query);

    AutoPopAppList() = delete;
};

} // namespace vantrop
