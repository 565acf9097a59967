// Global keys in memory: the test says which keys other clients hold and presses grabbed keys itself.
//
//     FakeGlobalHotkeys* keys = nullptr;
//     HotkeyCenter center(onPress, FakeGlobalHotkeys::factory(keys));
//     keys->taken.insert({38, 0x300});   // another client holds ⇧⌘J
//     keys->press(2);                    // delivers a press of id 2 to the owner
#pragma once

#include "platform/x11/GlobalHotkeys.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vantrop::test {

class FakeGlobalHotkeys final : public platform::GlobalHotkeys {
public:
    explicit FakeGlobalHotkeys(PressHandler onPress) : m_onPress(std::move(onPress)) {}

    // A factory for HotkeyCenter that leaves the made fake in `made`.
    static auto factory(FakeGlobalHotkeys*& made)
    {
        return [&made](PressHandler handler) {
            auto keys = std::make_unique<FakeGlobalHotkeys>(std::move(handler));
            made = keys.get();
            return std::unique_ptr<platform::GlobalHotkeys>(std::move(keys));
        };
    }

    std::set<std::pair<quint32, quint32>> taken;                          // (key code, modifiers) held by others
    std::map<quint32, std::pair<quint32, quint32>> grabs;                 // id -> (key code, modifiers)
    std::vector<std::pair<quint32, std::pair<quint32, quint32>>> grabLog; // every successful grab in order

    bool grab(quint32 id, quint32 keyCode, quint32 modifiers) override
    {
        if (grabs.contains(id) || taken.contains({keyCode, modifiers}))
            return false;
        grabs[id] = {keyCode, modifiers};
        grabLog.push_back({id, {keyCode, modifiers}});
        return true;
    }
    void release(quint32 id) override { grabs.erase(id); }
    bool isGrabbed(quint32 id) const override { return grabs.contains(id); }

    // A press of a grabbed id, delivered as the real owner does (here: at once).
    void press(quint32 id)
    {
        if (grabs.contains(id) && m_onPress)
            m_onPress(id);
    }

private:
    PressHandler m_onPress;
};

} // namespace vantrop::test
