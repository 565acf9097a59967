// The application delegate's sidebar: the main window, the text of a bubble or of the auto pop-up continued in the
// sidebar, one unpinned sidebar at a time, the shared ask feed and what the sidebar remembers and shows.
#include "app/ask/AskFeed.h"
#include "app/bubble/BubbleSpare.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/shell/AppDelegate.h"
#include "capture/TextAssembler.h"
#include "core/foundation/RawEnum.h"
#include "core/language/AskFollowupClient.h"
#include "core/language/AskService.h"
#include "core/language/RouteClient.h"

#include <QCursor>

namespace vantrop {

namespace {

// The sidebar tab a stored "mainTab" names; anything else is the ask tab.
MainTab storedTab(const QString& stored)
{
    const QString lower = stored.toLower();
    if (lower == QLatin1String("notes"))
        return MainTab::notes;
    if (lower == QLatin1String("explain"))
        return MainTab::explain;
    return MainTab::ask;
}

QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

CaptureWindowController* AppDelegate::makeCaptureWindow(const CaptureRequest& request)
{
    CaptureWindowSetup setup = CaptureWindowSetup::standard();
    setup.engine = &engine();
    if (!m_bubbleSpare)
        m_bubbleSpare = std::make_unique<BubbleSpare>(engine(), &defaults(), setup.view);
    setup.prepared = [spare = m_bubbleSpare.get()](const CaptureRequest& request) { return spare->take(request); };
    auto* window = new CaptureWindowController(request, *this, std::move(setup), this);
    m_captureWindows.append(window);
    return window;
}

// Newest first: the first open window that `matches`.
CaptureWindowController* AppDelegate::newestWindow(const std::function<bool(CaptureWindowController&)>& matches)
{
    for (qsizetype i = m_captureWindows.size() - 1; i >= 0; --i) {
        CaptureWindowController* window = m_captureWindows.at(i);
        if (window && !window->isClosed() && matches(*window))
            return window;
    }
    return nullptr;
}

void AppDelegate::showMainWindow()
{
    if (!m_api->isSignedIn()) {
        m_sidebarAfterLogin = true;
        if (m_windows.showLogin)
            m_windows.showLogin(std::nullopt);
        return;
    }
    if (CaptureWindowController* sidebar = newestWindow(
            [](CaptureWindowController& window) { return window.mode() == CaptureWindowController::Mode::sidebar; })) {
        sidebar->showSidebar();
        return;
    }
    if (CaptureWindowController* bubble = newestWindow([](CaptureWindowController& window) {
            return window.mode() == CaptureWindowController::Mode::bubble && !window.model().isPinned();
        })) {
        const bool explains = !bubble->model().normalizedText().isEmpty() && !bubble->model().quick();
        bubble->expand(explains ? MainTab::explain : storedTab(m_settings->settings().mainTab));
        return;
    }
    CaptureRequest request;
    request.start = BubbleState::Input;
    request.source = CaptureSource::manual;
    makeCaptureWindow(request)->openSidebar(QCursor::pos());
}

void AppDelegate::analyzeInSidebar(const QString& text, const std::optional<QString>& app)
{
    if (!m_api->isSignedIn()) {
        if (m_windows.showLogin)
            m_windows.showLogin(std::nullopt);
        return; // the text is dropped
    }
    CaptureRequest request;
    request.start = BubbleState::Translating;
    request.text = text;
    request.source = {CaptureKind::manual, app, std::nullopt};
    if (CaptureWindowController* sidebar = newestWindow([](CaptureWindowController& window) {
            return window.mode() == CaptureWindowController::Mode::sidebar && !window.model().isPinned();
        })) {
        sidebar->reload(request);
        return;
    }
    makeCaptureWindow(request)->openSidebar(QCursor::pos());
}

void AppDelegate::openInSidebar(CaptureWindowController& window)
{
    CaptureViewModel& model = window.model();
    const QString text = model.normalizedText();
    CaptureWindowController* sidebar = nullptr;
    if (window.mode() == CaptureWindowController::Mode::bubble && !text.isEmpty())
        sidebar = newestWindow([&](CaptureWindowController& other) {
            return &other != &window && other.mode() == CaptureWindowController::Mode::sidebar &&
                   !other.model().isPinned();
        });
    if (!sidebar) {
        window.expand(MainTab::explain);
        return;
    }
    QString context = text;
    if (model.context() && !model.context()->isEmpty()) {
        const QString collapsed = TextAssembler::collapseWhitespace(*model.context());
        if (collapsed.contains(text))
            context = collapsed;
    }
    CaptureRequest request;
    request.start = BubbleState::Translating;
    request.text = text;
    request.source = model.source();
    request.context = context;
    sidebar->reload(request);
    window.close();
}

void AppDelegate::closeOtherSidebars(CaptureWindowController& except)
{
    m_handingOver = true;
    QList<QPointer<CaptureWindowController>> others;
    for (const QPointer<CaptureWindowController>& window : std::as_const(m_captureWindows))
        if (window && window.data() != &except && window->mode() == CaptureWindowController::Mode::sidebar &&
            !window->model().isPinned())
            others.append(window);
    for (const QPointer<CaptureWindowController>& window : std::as_const(others))
        if (window && !window->isClosed())
            window->close();
    m_handingOver = false;
}

void AppDelegate::rememberTab(MainTab tab)
{
    const QString text = rawValue(tab);
    if (m_settings->settings().mainTab == text)
        return;
    m_settings->update([&](AppSettings& settings) { settings.mainTab = text; });
    m_settings->save(); // a failure leaves the tab in memory until the next save
}

MainHints AppDelegate::mainHints()
{
    const AppSettings settings = m_settings->settings();
    MainHints hints;
    hints.clipboard = settings.clipboardHotkey;
    const QString quick = trimmedOfBlanks(settings.quickTranslateHotkey);
    hints.quick = quick.isEmpty() ? std::nullopt : std::optional<QString>(quick);
    return hints;
}

AskFeed& AppDelegate::askFeed()
{
    return *m_askFeed;
}

AskService& AppDelegate::asker()
{
    return *m_asker;
}

AskFollowupClient& AppDelegate::askFollowups()
{
    return *m_askFollowups;
}

AskRouting& AppDelegate::router()
{
    return *m_router;
}

} // namespace vantrop
