// The categories the server keeps for saved entries: records, readers, the ordered rows of pickers and the
// category requests.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONValue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace vantrop {

// One category as the server lists it.
struct Category {
    QUuid id;
    std::optional<QUuid> parentId;
    QString name;
    double sortOrder = 0;

    bool operator==(const Category&) const = default;
};

// One category placed in the flattened tree; depth 1 is the top level.
struct CategoryRow {
    QUuid id;
    QString name;
    QString path;
    int depth = 1;

    bool operator==(const CategoryRow&) const = default;
};

// A category as attached to an entry.
struct CategoryRef {
    QUuid id;
    QString path;

    bool operator==(const CategoryRef&) const = default;
};

// An entry the server reports as saved, with its categories.
struct SavedEntry {
    QUuid id;
    QString text;
    QList<CategoryRef> categories;

    bool operator==(const SavedEntry&) const = default;
};

// The server's category proposal for one saved entry.
struct CategorySuggestion {
    QUuid entryId;
    QList<QUuid> candidates;
    bool noneFits = false;

    bool operator==(const CategorySuggestion&) const = default;
};

// Readers of the server's category data (they never fail: unreadable elements are skipped) and pure helpers.
struct Categories {
    static inline const QString pathSeparator = QStringLiteral(" / ");
    static constexpr int maxPicks = 3;

    // One Category per readable element of an array; an empty list for anything else.
    static QList<Category> list(const JSONValue& value);
    // The readable references of the object's "categories" array; none when there is no such array.
    static std::optional<QList<CategoryRef>> refs(const JSONValue& value);
    // The suggestion of one element, or none when it is unreadable.
    static std::optional<CategorySuggestion> suggestion(const JSONValue& value);

    // The categories in tree order: every category directly before its descendants, siblings by sortOrder, then
    // localised name, then upper-case id text. Orphans and self-parents are top level; categories that never reach
    // the top level (cycles) are left out. Duplicated ids count once (the first).
    static QList<CategoryRow> rows(const QList<Category>& categories);

    // "categories.uncategorized" for no references, else the paths joined by "categories.separator".
    static QString displayPath(const QList<CategoryRef>& refs);
    // "categories.toast.saved" with {path} = displayPath(refs).
    static QString savedToastText(const QList<CategoryRef>& refs);
    // The first list, then the second, every id kept at its first occurrence only.
    static QList<QUuid> mergeIds(const QList<QUuid>& first, const QList<QUuid>& second);
    // The first maxPicks distinct candidates that are known.
    static QList<QUuid> pickCandidates(const QList<QUuid>& candidates, const QSet<QUuid>& known);

    // The user's rows, as an awaitable that may fail.
    using RowsSource = std::function<QCoro::Task<QList<CategoryRow>>()>;
    // False for no entries; true when an entry has a category (rows are not asked then); otherwise whether the
    // rows are not empty. A failing rows source answers false.
    static QCoro::Task<bool> shouldOfferChoice(QList<SavedEntry> entries, RowsSource rows);

    Categories() = delete;
};

// GET "/categories": the user's categories. Throws what ApiClient::send throws.
QCoro::Task<QList<Category>> fetchCategories(ApiClient& api, std::stop_token stop = {});
// PUT "/entries/<id>/categories": sets an entry's categories ("user" or "ai" as source); answers the categories
// the server reports, an empty list when the reply has none. Throws what ApiClient::send throws.
QCoro::Task<QList<CategoryRef>> setEntryCategories(ApiClient& api, QUuid entryId, QList<QUuid> categoryIds,
                                                   QString source, std::stop_token stop = {});
// POST "/categories/suggest": the readable suggestions in reply order; an empty list for a reply that is no array.
QCoro::Task<QList<CategorySuggestion>> suggestCategories(ApiClient& api, QList<QUuid> entryIds,
                                                         std::stop_token stop = {});

} // namespace vantrop
