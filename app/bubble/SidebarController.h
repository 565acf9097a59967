// The capture window as the sidebar: entering and leaving it, the sidebar window, its tabs and its focus.
#pragma once

#include "app/bubble/CaptureMode.h"
#include "app/bubble/MainActions.h"
#include "app/bubble/SidebarToolbar.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <chrono>
#include <memory>
#include <optional>

class QQuickItem;
class QScreen;

namespace vantrop {

class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;
class SidebarWindow;

// Made by the window; the sidebar window itself is made on the first expand and kept (hidden) after a collapse.
class SidebarController : public QObject, public CaptureMode {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 440;
    static constexpr int focusAttempts = 12;
    static constexpr std::chrono::milliseconds focusRetryDelay{40};
    static constexpr std::chrono::milliseconds redockDelay{500};
    static constexpr std::chrono::milliseconds collapseSettling{1000};

    explicit SidebarController(CaptureWindowController& window);
    ~SidebarController() override;

    // The sidebar window, made on the first expand and kept (hidden) after a collapse; none before.
    SidebarWindow* sidebarWindow() const { return m_sidebar.get(); }
    // The root item of the sidebar window's view; none before the window or when its view failed.
    QQuickItem* sidebarRoot() const { return m_sidebarRoot; }
    // The screen the sidebar is docked to; none before the first expand.
    QScreen* dockScreen() const { return m_dockScreen; }
    // Where the bubble stood when the sidebar opened (global logical); the bubble comes back there on collapse.
    const std::optional<QRectF>& bubbleAnchor() const { return m_bubbleAnchor; }
    void setBubbleAnchor(std::optional<QRectF> anchor) { m_bubbleAnchor = anchor; }

    // A window that starts as a sidebar, at `point` (global logical): the explanation tab for a text, else the
    // remembered tab ("mainTab").
    void openSidebar(QPointF point);
    // Enters sidebar mode docked at the right edge of `screen`'s usable area, its full height, 440 wide.
    void openSidebarWindow(QScreen* screen, MainTab tab);
    // Builds the sidebar window with its toolbar and content (once).
    void makeSidebarWindow();
    // On top (setting "sidebarOnTop": above others, on every desktop, not in the Dock policy) or a normal window
    // tracked by the Dock policy; shown, raised and activated; re-docked 0.5 s later; its input focused.
    void showSidebar();
    // Fits the visible sidebar to its screen again: the dock screen while it exists, else the window's, else the
    // primary one.
    void dockSidebar();
    // Shows and prepares a tab (the notes tab is not offered: ask instead) and remembers it through the host.
    void selectTab(MainTab tab);
    // A tab the user chose: only in the open sidebar, only a tab other than the current one, then focused.
    void userSelectedTab(MainTab tab);
    // Focuses the current tab's input, trying again every 40 ms while it is not there yet, `attempts` more times.
    void focusSidebarInput(int attempts);
    // Back to the bubble at its former place (else at the pointer), settling for 1 s, the bubble's work resumed.
    void collapse();
    // sidebarState().signedOut from the host's API client.
    void refreshSignedOut();
    // The explanation tab's load: a typed text becomes a manual capture; then the tab is loaded and focused.
    void loadFromSidebar();
    // The sidebar content's gestures, each holding this controller weakly.
    MainActions mainActions();
    // The toolbar's gestures, each holding this controller weakly.
    SidebarActions sidebarActions();
    // Closing: the window's hooks dropped, the window hidden and closed.
    void shut();

    // As the window's mode: the sidebar window's frame; a new text loaded into the explanation tab (on another tab
    // an entry of the feed); the reused window on the explanation tab; the tab selected and focused; escape
    // collapses.
    // Whether this is the mode the window shows now.
    bool shown() const;
    Kind kind() const override { return Kind::sidebar; }
    std::optional<QRectF> frame() const override;
    void load(const CaptureRequest& request) override;
    void resume() override;
    void signedIn() override {}
    void expand(MainTab tab) override;
    void escape() override { collapse(); }
    // The tabs as the sidebar: its current tab is on screen, not the panel; the window stays after a copy back.
    bool showsPanel() const override { return false; }
    std::optional<MainTab> shownTab() const override;
    const char* copiedBackKey() const override { return "snack.copiedEnglish"; }
    bool closesOnCopyBack() const override { return false; }

private:
    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
    SidebarState* m_sidebarState;
    std::unique_ptr<SidebarWindow> m_sidebar;
    QQuickItem* m_sidebarRoot = nullptr;
    MainActionsObject* m_mainActions = nullptr; // children of the window, made with the sidebar window
    SidebarToolbar* m_toolbar = nullptr;
    QPointer<QScreen> m_dockScreen;
    std::optional<QRectF> m_bubbleAnchor;
    quint64 m_focusSeq = 0; // advanced by every focus request; a pending retry of an older one is dropped
};

} // namespace vantrop
