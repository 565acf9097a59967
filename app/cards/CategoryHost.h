// The category operations the saved toast needs of the application.
#pragma once

#include "core/library/Categories.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <optional>

namespace vantrop {

// Implemented by the application delegate, which outlives every toast. Main thread only; each operation throws
// the error of its request.
class CategoryHost {
public:
    virtual ~CategoryHost() = default;

    // The server's suggestion for this one entry; none when the reply has none for it.
    virtual QCoro::Task<std::optional<CategorySuggestion>> suggestCategory(QUuid entryId) = 0;
    // The user's categories in tree order, from the cache unless `force`.
    virtual QCoro::Task<QList<CategoryRow>> categoryRows(bool force) = 0;
    // Replaces the entry's categories by exactly these ids ("user" or "ai" as source); answers the entry's
    // categories after the change.
    virtual QCoro::Task<QList<CategoryRef>> setEntryCategories(QUuid entryId, QList<QUuid> categoryIds,
                                                               QString source) = 0;
};

} // namespace vantrop
