// Saves from the captures and the ask feed, their confirmation as a snack or the saved toast, and the category
// operations the toast asks for.
#include "app/shell/SavesCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/StatusCoordinator.h"

#include "app/ui/Snack.h"
#include "app/ui/UsageModeState.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/Async.h"
#include "core/library/CategoryCache.h"
#include "core/library/LibraryService.h"

#include <QPointer>

namespace vantrop {

SavesCoordinator::SavesCoordinator(AppDelegate& app) : m_app(app) {}

SavesCoordinator::~SavesCoordinator() = default;

void SavesCoordinator::showSnack(const QString& message, const QRectF& near)
{
    // A message that comes right after a save confirms that save, whichever way it was made.
    if (m_pendingSaved && m_app.options().clock() - m_pendingSaved->second < pendingSaveWindow) {
        SaveResult result;
        result.saved = QList<SavedEntry>{m_pendingSaved->first};
        announceSave(result, message, near);
        return;
    }
    m_pendingSaved.reset();
    ++m_feedbackNumber; // a toast still being decided for an earlier save gives way to this message
    closeSavedToast();
    if (!m_snack)
        m_snack = std::make_unique<Snack>(m_app.engine());
    m_snack->show(message, near);
}

void SavesCoordinator::announceSave(const SaveResult& result, const QString& message, const QRectF& near)
{
    m_pendingSaved.reset();
    const std::optional<SavedEntry> entry = result.singleEntry();
    if (!entry || !UsageModes::isLearning(UsageModeState::shared().mode())) {
        showSnack(message, near);
        return;
    }
    spawnOnMain(this, [this, entry = *entry, message, near] { return showSavedFeedback(entry, message, near); });
}

QCoro::Task<> SavesCoordinator::showSavedFeedback(SavedEntry entry, QString text, QRectF near)
{
    const quint64 number = ++m_feedbackNumber;
    QList<SavedEntry> entries{entry};
    Categories::RowsSource rows = [this] { return m_app.services().categoryCache().rows(false); };
    const bool offer = co_await Categories::shouldOfferChoice(std::move(entries), std::move(rows));
    if (m_feedbackNumber != number)
        co_return; // a newer save or message came in the meantime
    if (!offer) {
        showSnack(text, near);
        co_return;
    }
    if (m_snack)
        m_snack->hide();
    closeSavedToast();
    auto toast = std::make_unique<SavedToastController>(entry, near, *this, m_app.engine());
    SavedToastController* shown = toast.get();
    QPointer<SavesCoordinator> self(this);
    shown->setOnClose([self, shown] {
        // Only the toast still held is forgotten; the controller goes once its own call has returned.
        if (self && self->m_savedToast.get() == shown)
            self->m_savedToast.release()->deleteLater();
    });
    m_savedToast = std::move(toast);
    shown->show();
}

void SavesCoordinator::closeSavedToast()
{
    if (m_savedToast)
        m_savedToast->close();
}

void SavesCoordinator::notePendingSave(const SaveResult& result)
{
    if (const std::optional<SavedEntry> entry = result.singleEntry())
        m_pendingSaved.emplace(*entry, m_app.options().clock());
    else
        m_pendingSaved.reset();
}

QCoro::Task<SaveResult> SavesCoordinator::saveToLibrary(QString text, std::optional<QString> translation,
                                                        std::optional<QString> type)
{
    const SaveResult result =
        co_await m_app.services().library()->save(std::move(text), std::move(translation), std::move(type));
    notePendingSave(result);
    spawnOnMain(this, [this] { return m_app.status().refreshStatus(); });
    co_return result;
}

QCoro::Task<SaveResult> SavesCoordinator::quickSave(QString text)
{
    const SaveResult result = co_await m_app.services().library()->quickSave(std::move(text));
    notePendingSave(result);
    spawnOnMain(this, [this] { return m_app.status().refreshStatus(); });
    co_return result;
}

QCoro::Task<SaveResult> SavesCoordinator::saveExpression(ExpressionSave expression)
{
    const SaveResult result = co_await m_app.services().library()->saveExpression(std::move(expression));
    notePendingSave(result);
    spawnOnMain(this, [this] { return m_app.status().refreshStatus(); });
    co_return result;
}

QCoro::Task<std::optional<CategorySuggestion>> SavesCoordinator::suggestCategory(QUuid entryId)
{
    QList<QUuid> ids{entryId};
    const QList<CategorySuggestion> suggestions = co_await suggestCategories(m_app.stores().api(), std::move(ids));
    for (const CategorySuggestion& suggestion : suggestions) {
        if (suggestion.entryId == entryId)
            co_return suggestion;
    }
    co_return std::nullopt;
}

QCoro::Task<QList<CategoryRow>> SavesCoordinator::categoryRows(bool force)
{
    co_return co_await m_app.services().categoryCache().rows(force);
}

QCoro::Task<QList<CategoryRef>> SavesCoordinator::setEntryCategories(QUuid entryId, QList<QUuid> categoryIds,
                                                                     QString source)
{
    co_return co_await vantrop::setEntryCategories(m_app.stores().api(), entryId, std::move(categoryIds),
                                                   std::move(source));
}

} // namespace vantrop
