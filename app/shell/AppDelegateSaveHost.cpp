// The capture window's saves and messages until the saved toast's host takes them over: the library's saves and the
// snack pill, nothing more.
#include "app/shell/AppDelegate.h"

#include "app/ui/Snack.h"
#include "core/library/LibraryService.h"

namespace vantrop {

void AppDelegate::showSnack(const QString& message, const QRectF& near)
{
    if (!m_snack)
        m_snack = std::make_unique<Snack>(engine());
    m_snack->show(message, near);
}

void AppDelegate::announceSave(const SaveResult& result, const QString& message, const QRectF& near)
{
    Q_UNUSED(result);
    showSnack(message, near);
}

QCoro::Task<SaveResult> AppDelegate::saveToLibrary(QString text, std::optional<QString> translation,
                                                   std::optional<QString> type)
{
    const SaveResult result = co_await m_library->save(std::move(text), std::move(translation), std::move(type));
    spawnOnMain(this, [this] { return refreshStatus(); });
    co_return result;
}

QCoro::Task<SaveResult> AppDelegate::quickSave(QString text)
{
    const SaveResult result = co_await m_library->quickSave(std::move(text));
    spawnOnMain(this, [this] { return refreshStatus(); });
    co_return result;
}

} // namespace vantrop
