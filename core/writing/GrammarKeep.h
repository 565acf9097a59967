// Which corrections may be kept as grammar notes, and the records and replies of keeping them.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vantrop {

// The reply of a keep.
struct KeepResult {
    QMap<int, int> kept; // kept change number -> how often its grammar point has now been seen

    // From the reply's "points": per requested ordinal (rounded half away from zero), the largest occurrence count
    // seen, never below 0. Elements that are no objects, lack a usable ordinal or were not requested are skipped.
    static QMap<int, int> keptCounts(const JSONValue& points, const QList<int>& requested);

    bool operator==(const KeepResult&) const = default;
};

struct GrammarKeep {
    // Codes that alone never make a change worth keeping in the keep-all action.
    static const QSet<QString>& skipCodes();

    // What the rules need of one change of a result.
    struct Change {
        int index = 0;     // in the result's change list
        QString severity;  // empty counts as "error"
        QStringList codes; // of the change's points
        bool undone = false;

        bool operator==(const Change&) const = default;
    };

    // A change not undone whose severity is "error" (or empty) or "unnatural".
    static bool isKeepable(const QString& severity, bool undone);
    // The indexes, in input order, that keep-all keeps: not undone, severity "error", not kept yet, and not only
    // codes of skipCodes().
    static QList<int> keepable(const QList<Change>& changes, const QSet<int>& alreadyKept);
    // {"draft", "output", "meaning", "items"} taken from the record (null, null, null and [] when missing).
    static JSONValue compactRecord(const JSONValue& record);
    // The number elements of an array, fraction cut toward zero; non-finite numbers and those of magnitude 1e9 or
    // more are skipped; anything but an array gives an empty list.
    static QList<int> readIntList(const JSONValue& value);

    GrammarKeep() = delete;
};

} // namespace vantrop
