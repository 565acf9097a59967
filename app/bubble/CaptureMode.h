// What a capture window does differently as the bubble and as the sidebar: the window owns one child of each kind and
// hands these steps to the one that is shown.
#pragma once

#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureRequest.h"

#include <QRectF>

#include <optional>

namespace vantrop {

class CaptureMode {
public:
    enum class Kind { bubble, sidebar };

    virtual ~CaptureMode() = default;

    virtual Kind kind() const = 0;
    // The frame of the window this mode shows (global logical); none while it has none.
    virtual std::optional<QRectF> frame() const = 0;
    // A new capture (not a notice) for the open window.
    virtual void load(const CaptureRequest& request) = 0;
    // The work of a model the window was reused for (already applied).
    virtual void resume() = 0;
    // After a successful sign-in, once the window's common steps ran.
    virtual void signedIn() = 0;
    // The window goes on in the sidebar on `tab`.
    virtual void expand(MainTab tab) = 0;
    // Escape in a card's box.
    virtual void escape() = 0;

    // What the tabs do differently in this mode.
    // The panel is on screen with the model's own views: its text (an edit translates), its grammar input (it takes
    // the focus) and its quick asks (a sent follow-up pins it; an ask made from one of them joins them).
    virtual bool showsPanel() const = 0;
    // The sidebar's tab on screen (its explanation, notes and ask feed with its change questions); none while the
    // window shows no tabs.
    virtual std::optional<MainTab> shownTab() const = 0;
    // A copy of the corrected text back to the clipboard: the message key that says so, and whether the window
    // closes after a copy from the grammar card (the user goes back to where they write).
    virtual const char* copiedBackKey() const = 0;
    virtual bool closesOnCopyBack() const = 0;
};

} // namespace vantrop
