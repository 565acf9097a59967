// An active-window watch the test fires itself.
//
//     FakeActiveWindowWatch watch;
//     windows.active = 8;
//     watch.change();   // runs the handler when one is set
#pragma once

#include "platform/x11/ActiveWindowWatch.h"

namespace vantrop::test {

class FakeActiveWindowWatch final : public platform::ActiveWindowWatch {
public:
    bool works = true; // setHandler() answers this
    std::function<void()> handler;

    bool setHandler(std::function<void()> h) override
    {
        handler = std::move(h);
        return works;
    }
    bool watching() const { return static_cast<bool>(handler); }
    void change()
    {
        if (handler) {
            const auto copy = handler;
            copy();
        }
    }
};

} // namespace vantrop::test
