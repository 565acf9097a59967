// A gesture's action, run when the window set one (a view may report a gesture before the window is wired).
#pragma once

#include <functional>
#include <utility>

namespace vantrop {

inline void runAction(const std::function<void()>& action)
{
    if (action) {
        action();
    }
}

template <class A> void runAction(const std::function<void(A)>& action, A argument)
{
    if (action) {
        action(std::move(argument));
    }
}

} // namespace vantrop
