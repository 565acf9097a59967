// A LoginItem in memory: the state the test sets, enable and disable recorded; either can be made to throw.
//
//   test::FakeLoginItem login;
//   login.failNext = true;   // the next enable() or disable() throws like a full disk
#pragma once

#include "platform/autostart/LoginItem.h"

#include <filesystem>
#include <system_error>

namespace vantrop::test {

class FakeLoginItem : public platform::LoginItem {
public:
    platform::LoginItemState current = platform::LoginItemState::absent;
    int enables = 0;
    int disables = 0;
    bool failNext = false;

    platform::LoginItemState state() const override { return current; }
    void enable() override
    {
        ++enables;
        failIfAsked();
        current = platform::LoginItemState::enabled;
    }
    void disable() override
    {
        ++disables;
        failIfAsked();
        current = platform::LoginItemState::absent;
    }

private:
    void failIfAsked()
    {
        if (std::exchange(failNext, false))
            throw std::filesystem::filesystem_error("login item: write failed",
                                                    std::make_error_code(std::errc::no_space_on_device));
    }
};

} // namespace vantrop::test
