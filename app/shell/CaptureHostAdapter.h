// The host of the capture windows: hands each request over to the delegate's stores and services and to the
// coordinators of the capture side.
#pragma once

#include "app/bubble/CaptureHost.h"

namespace vantrop {

class AppDelegate;

// The windows know only the CaptureHost interface, so the shell's coordinators can change without
// touching them. The adapter keeps no state beyond the delegate, and a new request needs a method
// in the interface, here and in the forwarding code.
class CaptureHostAdapter final : public CaptureHost {
public:
    explicit CaptureHostAdapter(AppDelegate& app);

    ApiClient& api() override;
    TranslateService& translator() override;
    ExpressService& expresser() override;
    AskService& asker() override;
    WriteService& writer() override;
    AskFollowupClient& askFollowups() override;
    ResultFollowupClient& followups() override;
    AskRouting& router() override;
    GrammarNotesSource& grammarNotes() override;
    // The three saves return tasks for the window to await; their arguments are taken by value
    // because a coroutine can outlive the expression that called it.
    QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                          std::optional<QString> type) override;
    QCoro::Task<SaveResult> quickSave(QString text) override;
    QCoro::Task<SaveResult> saveExpression(ExpressionSave expression) override;
    SettingsStore& settings() override;
    UserDefaults& defaults() override;
    platform::Clipboard& clipboard() override;
    PasteboardWatcher& watcher() override;
    Speech& speech() override;
    void showSnack(const QString& message, const QRectF& near) override;
    void announceSave(const SaveResult& result, const QString& message, const QRectF& near) override;
    // The window is passed by reference, so it must still exist during this call, even though it
    // is closing.
    void captureWindowDidClose(CaptureWindowController& window) override;
    void showSettings() override;
    void showLoginWindow(std::optional<QString> resetEmail) override;
    void openAccessibilitySettings() override;
    CaptureRequest readClipboard() override;
    // The requester may be null when no window asked for the screenshot.
    void startScreenshot(int minimumDelayMs, CaptureWindowController* requester) override;
    AskFeed& askFeed() override;
    void closeOtherSidebars(CaptureWindowController& except) override;
    void openInSidebar(CaptureWindowController& window) override;
    MainHints mainHints() override;
    void rememberTab(MainTab tab) override;
    std::unique_ptr<PanelView> makePanelView() override;
    bool isTerminated(const platform::RunningApplication& target) override;
    void pasteBack(const QString& text, const platform::RunningApplication& target, const QRectF& near) override;

private:
    // A plain reference: not owned, and it cannot be pointed at another delegate later.
    AppDelegate& m_app;
};

} // namespace vantrop
