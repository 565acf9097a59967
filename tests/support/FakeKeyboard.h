// A keyboard whose held keys the test sets and which records the keys posted to it.
//
//     FakeKeyboard keyboard;
//     keyboard.modifiers = true;               // the user still holds Shift
//     keyboard.held.insert(18);                // and the key "1"
//     ... keyboard.posted == {{9, GestureModifier::command}}
#pragma once

#include "platform/x11/Keyboard.h"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vantrop::test {

class FakeKeyboard final : public platform::Keyboard {
public:
    bool modifiers = false;                          // Shift, Ctrl, Alt or Super down
    bool command = false;                            // Ctrl down
    std::set<quint32> held;                          // virtual key codes down
    bool canPost = true;                             // post() answers this
    std::vector<std::pair<quint32, quint32>> posted; // (key code, modifiers) in order
    int keyQueries = 0;                              // keyDown() calls
    std::function<void(quint32, quint32)> onPost;    // runs after each post
    bool notifies = false;                           // whether setModifierHandler() promises notifications
    std::function<void()> modifierHandler;           // call it after changing `command` or `modifiers`
    std::optional<std::chrono::milliseconds> delay;  // repeatDelay() answers this

    bool modifiersDown() override { return modifiers || command; }
    bool commandDown() override { return command; }
    bool keyDown(quint32 keyCode) override
    {
        ++keyQueries;
        return held.contains(keyCode);
    }
    bool post(quint32 keyCode, quint32 mods) override
    {
        if (!canPost)
            return false;
        posted.emplace_back(keyCode, mods);
        if (onPost)
            onPost(keyCode, mods);
        return true;
    }
    bool setModifierHandler(std::function<void()> handler) override
    {
        modifierHandler = std::move(handler);
        return notifies;
    }
    std::optional<std::chrono::milliseconds> repeatDelay() override { return delay; }
};

} // namespace vantrop::test
