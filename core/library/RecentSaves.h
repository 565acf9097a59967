// The last few things the user saved to the library, newest first, kept in recent.json.
#pragma once

#include "core/foundation/Clock.h"
#include "core/foundation/JSONValue.h"
#include "core/library/LocalFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vantrop {

// One remembered save.
struct RecentSave {
    QString text;
    QString type;
    QDateTime savedAt;

    bool operator==(const RecentSave&) const = default;
};

// Confined to the main thread. Every change is written to the file at once; a failed write is logged (ERROR
// "recent.persist") and the change stays in memory. Nothing here throws.
class RecentSaves {
public:
    static constexpr int limit = 5;

    // Loads the file whole or not at all: a missing file gives an empty list; a damaged one is logged, gives an
    // empty list and is kept as recent.json.bad when the next change is written.
    explicit RecentSaves(QString file, WallClock now = systemWallClock());

    const QList<RecentSave>& list() const { return m_list; }
    // Puts the save first and keeps at most `limit` records.
    void add(const QString& text, const QString& type);
    void clear();

    // The file's JSON form: an array of {"text", "type", "savedAt"} objects.
    static JSONValue encode(const QList<RecentSave>& list);
    // Every element must be an object with string "text", "type" and a timestamp "savedAt"; none otherwise.
    static std::optional<QList<RecentSave>> decode(const JSONValue& value);

private:
    // `cleared`: the list was cleared, and the temporary files of earlier saves go too.
    void persist(bool cleared = false);

    LocalFile m_file;
    WallClock m_now;
    QList<RecentSave> m_list;
};

} // namespace vantrop
