// A CategoryHost that records every call and answers from its fields; `gate`, when set, holds the next answer until
// it is released.
#pragma once

#include "app/cards/CategoryHost.h"
#include "core/foundation/Async.h"

#include <QList>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

namespace vantrop::test {

class FakeCategoryHost : public CategoryHost {
public:
    QList<CategoryRow> rows;
    std::optional<CategorySuggestion> suggestion;
    std::exception_ptr rowsError;       // thrown by categoryRows while set
    std::exception_ptr suggestionError; // thrown by suggestCategory while set
    std::exception_ptr assignError;     // thrown by setEntryCategories while set
    // The entry's categories after an assignment; default: a ref per id with the row's path.
    std::optional<QList<CategoryRef>> assigned;
    std::optional<OneShot<>> gate;

    QStringList calls; // "rows force", "rows cached", "suggest <id>", "assign <source> <ids>"
    QList<QList<QUuid>> assignedIds;

    QCoro::Task<std::optional<CategorySuggestion>> suggestCategory(QUuid entryId) override
    {
        calls.append(QStringLiteral("suggest ") + entryId.toString(QUuid::WithoutBraces));
        co_await held();
        if (suggestionError)
            std::rethrow_exception(suggestionError);
        co_return std::optional<CategorySuggestion>(suggestion); // a copy: co_return would move a member away
    }

    QCoro::Task<QList<CategoryRow>> categoryRows(bool force) override
    {
        calls.append(force ? QStringLiteral("rows force") : QStringLiteral("rows cached"));
        co_await held();
        if (rowsError)
            std::rethrow_exception(rowsError);
        co_return QList<CategoryRow>(rows);
    }

    QCoro::Task<QList<CategoryRef>> setEntryCategories(QUuid, QList<QUuid> categoryIds, QString source) override
    {
        calls.append(QStringLiteral("assign ") + source);
        assignedIds.append(categoryIds);
        co_await held();
        if (assignError)
            std::rethrow_exception(assignError);
        if (assigned)
            co_return QList<CategoryRef>(*assigned);
        QList<CategoryRef> refs;
        for (const QUuid& id : categoryIds) {
            for (const CategoryRow& row : rows) {
                if (row.id == id)
                    refs.append({id, row.path});
            }
        }
        co_return refs;
    }

    // Lets every reply the gate held go on, so that a test ends with no task waiting.
    void releaseHeld()
    {
        for (OneShot<>& waiting : m_held)
            waiting.setValue();
        m_held.clear();
    }

private:
    std::vector<OneShot<>> m_held;

    QCoro::Task<> held()
    {
        if (gate) {
            OneShot<> waiting = *gate;
            gate.reset();
            m_held.push_back(waiting);
            co_await waiting;
        }
    }
};

} // namespace vantrop::test
