// DesktopSettings whose values the test sets; each change signals like the portal's.
//
//   test::FakeDesktopSettings desktop;
//   Theme::shared().follow(desktop);
//   desktop.setColorScheme(platform::ColorScheme::preferDark); // Theme turns dark
#pragma once

#include "platform/portal/DesktopSettings.h"

namespace vantrop::test {

class FakeDesktopSettings : public platform::DesktopSettings {
public:
    platform::ColorScheme colorScheme() const override { return m_scheme; }
    bool animationsEnabled() const override { return m_animations; }

    void setColorScheme(platform::ColorScheme scheme)
    {
        if (scheme == m_scheme)
            return;
        m_scheme = scheme;
        Q_EMIT colorSchemeChanged(scheme);
    }
    void setAnimationsEnabled(bool enabled)
    {
        if (enabled == m_animations)
            return;
        m_animations = enabled;
        Q_EMIT animationsEnabledChanged(enabled);
    }

private:
    platform::ColorScheme m_scheme = platform::ColorScheme::noPreference;
    bool m_animations = true;
};

} // namespace vantrop::test
