// Desktop button presses in memory: a test presses at a point, the started handler hears it.
//
//     auto monitor = std::make_unique<FakeClickMonitor>();
//     FakeClickMonitor* clicks = monitor.get();
//     ... hand over the monitor ...
//     clicks->press(QPoint(10, 10));   // the handler runs when started
#pragma once

#include "platform/x11/ClickMonitor.h"

#include <functional>

namespace vantrop::test {

class FakeClickMonitor final : public platform::ClickMonitor {
public:
    bool available = true; // start() answers this
    int starts = 0;
    int stops = 0;

    bool start(std::function<void(QPoint)> handler) override
    {
        ++starts;
        if (available) {
            m_handler = std::move(handler);
        }
        return available;
    }
    void stop() override
    {
        ++stops;
        m_handler = nullptr;
    }

    bool started() const { return bool(m_handler); }
    // A press at the point, heard while started.
    void press(QPoint point)
    {
        if (m_handler) {
            const auto handler = m_handler;
            handler(point);
        }
    }

private:
    std::function<void(QPoint)> m_handler;
};

} // namespace vantrop::test
