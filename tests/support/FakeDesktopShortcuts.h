// DesktopShortcuts with a list the test sets; counts the reads.
//
//   test::FakeDesktopShortcuts desktop;
//   desktop.shortcuts = {{"kwin/Window Close", "Close Window", {GestureModifier::option, 118}}};
//   systemShortcutName(gesture, desktop);
#pragma once

#include "platform/desktop/DesktopShortcuts.h"

namespace vantrop::test {

class FakeDesktopShortcuts : public platform::DesktopShortcuts {
public:
    QList<platform::DesktopShortcut> shortcuts;
    mutable int reads = 0;

    QList<platform::DesktopShortcut> enabledShortcuts() const override
    {
        ++reads;
        return shortcuts;
    }
};

} // namespace vantrop::test
