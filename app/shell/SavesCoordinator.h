// The saves: what the captures and the ask feed save to the library, the confirmation as a snack or the saved toast,
// and the category operations the toast asks for (CategoryHost). The delegate owns it.
#pragma once

#include "app/cards/CategoryHost.h"
#include "app/cards/SavedToastController.h"
#include "core/library/LibraryRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QRectF>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace vantrop {

class AppDelegate;
class Snack;

class SavesCoordinator : public QObject, public CategoryHost {
    Q_OBJECT
public:
    explicit SavesCoordinator(AppDelegate& app);
    ~SavesCoordinator() override;

    // A plain message near the rectangle; it closes the saved toast. Never a save's toast: only announceSave is.
    void showSnack(const QString& message, const QRectF& near);
    // The confirmation of a save that succeeded with `result`: in the learning mode, for one saved entry, the saved
    // toast when it offers a choice (Categories::shouldOfferChoice); else the message as a snack.
    void announceSave(const SaveResult& result, const QString& message, const QRectF& near);
    // Save to the library; each throws the library's error, and refreshes the status menu after a success.
    QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                          std::optional<QString> type);
    QCoro::Task<SaveResult> quickSave(QString text);
    QCoro::Task<SaveResult> saveExpression(ExpressionSave expression);
    // The saved toast for the entry, or the text as a snack when the toast offers nothing to choose.
    QCoro::Task<> showSavedFeedback(SavedEntry entry, QString text, QRectF near);
    // Closes the saved toast, if one is open.
    void closeSavedToast();
    SavedToastController* savedToast() const { return m_savedToast.get(); }

    // CategoryHost.
    QCoro::Task<std::optional<CategorySuggestion>> suggestCategory(QUuid entryId) override;
    QCoro::Task<QList<CategoryRow>> categoryRows(bool force) override;
    QCoro::Task<QList<CategoryRef>> setEntryCategories(QUuid entryId, QList<QUuid> categoryIds,
                                                       QString source) override;

private:
    static constexpr std::chrono::milliseconds pendingSaveWindow{2000};
    void notePendingSave(const SaveResult& result);

    AppDelegate& m_app;
    std::unique_ptr<Snack> m_snack;
    std::unique_ptr<SavedToastController> m_savedToast; // at most one; released to deleteLater when it closes
    // The one entry of the latest save and when it was made: a message shown soon after it announces that save.
    std::optional<std::pair<SavedEntry, std::chrono::steady_clock::time_point>> m_pendingSaved;
    quint64 m_feedbackNumber = 0; // advanced by every message; a late toast finds it changed
};

} // namespace vantrop
