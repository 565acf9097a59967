// The application delegate's writing box: made on first use with the shell's closures, opened over the front
// application, and the auto pop-up's hand-over into it.
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"

#include "app/desktop/PasteboardWatcher.h"
#include "app/ui/Screens.h"
#include "app/writebox/WriteBoxController.h"

#include "core/foundation/Clock.h"
#include "core/writing/WriteService.h"
#include "platform/x11/Clipboard.h"

#include <QCursor>

namespace vantrop {

void AppDelegate::copyOwnText(const QString& text)
{
    if (!m_clipboard)
        return;
    m_clipboard->setText(text);
    if (m_watcher)
        m_watcher->noteOwnWrite();
}

WriteBoxServices AppDelegate::writeServices()
{
    // The delegate outlives every controller it hands these to.
    WriteBoxServices services;
    WriteService* writer = m_writer.get();
    services.write = [writer](QString text, WriteMode mode, WriteScene scene) {
        return writer->write(std::move(text), mode, scene);
    };
    services.copyText = [this](const QString& text) { copyOwnText(text); };
    services.snack = [this](const QString& message, const QRectF& near) { showSnack(message, near); };
    services.announce = [this](const SaveResult& result, const QString& message, const QRectF& near) {
        announceSave(result, message, near);
    };
    services.login = [this] { showLoginWindow(std::nullopt); };
    services.signedIn = [this] { return m_api->isSignedIn(); };
    services.noteOwnWrite = [this] {
        if (m_watcher)
            m_watcher->noteOwnWrite();
    };
    services.grammarNotes = [this] { return &grammarNotes(); };
    services.saveTerm = [this](QString term, QString meaning) {
        return saveToLibrary(std::move(term), std::move(meaning), std::nullopt);
    };
    services.pasteInto = [this](QString text, platform::RunningApplication target) {
        return m_capture->writeInto(std::move(text), std::move(target));
    };
    services.defaults = m_defaults.get();
    return services;
}

WriteBoxController& AppDelegate::writeBoxController()
{
    if (!m_writeBox)
        m_writeBox = std::make_unique<WriteBoxController>(writeServices(), engine());
    return *m_writeBox;
}

void AppDelegate::openWriteBox(bool withoutTarget)
{
    const std::optional<platform::RunningApplication> target =
        withoutTarget ? std::nullopt : m_capture->otherFrontApplication();
    writeBoxController().open(target, QCursor::pos());
}

void AppDelegate::expandIntoWriteBox(const QString& text, const platform::RunningApplication& app, QPointF at)
{
    WriteBoxController& box = writeBoxController();
    if (box.isOpen())
        box.close();
    box.setDraft(WriteBoxController::Draft{text, QDateTime::currentDateTimeUtc()});
    box.open(app, at);
}

bool AppDelegate::writeBoxIsOpen() const
{
    return m_writeBox && m_writeBox->isOpen();
}

WriteBoxController* AppDelegate::writeBox() const
{
    return m_writeBox.get();
}

} // namespace vantrop
