// Desktop windows the test lays out: the active one and the applications behind them; activations recorded.
//
//     FakeDesktopWindows windows;
//     windows.apps[7] = {"XTerm", "xterm", 4242, 7};
//     windows.active = 7;
#pragma once

#include "platform/x11/DesktopWindows.h"

#include <map>
#include <vector>

namespace vantrop::test {

class FakeDesktopWindows final : public platform::DesktopWindows {
public:
    quint32 active = 0;
    std::map<quint32, platform::RunningApplication> apps;
    std::vector<quint32> activated;

    quint32 activeWindow() override { return active; }
    std::optional<platform::RunningApplication> applicationOf(quint32 window) override
    {
        const auto found = apps.find(window);
        return found == apps.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<platform::RunningApplication> activeApplication() override { return applicationOf(active); }
    bool activate(quint32 window) override
    {
        activated.push_back(window);
        if (!apps.contains(window))
            return false;
        active = window;
        return true;
    }
};

} // namespace vantrop::test
