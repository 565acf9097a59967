// The host's operations behind a follow-up box.
#pragma once

#include <QString>

#include <functional>

namespace vantrop {

// copy, replace and close may be empty (the gesture then does nothing); an empty commandReturn makes
// Ctrl+Return submit like Return; without organize or standalone their buttons never show.
struct FollowupActions {
    std::function<void(const QString&)> copy;    // the copy button of an English line, with the line
    std::function<void(const QString&)> replace; // the replace button of an English line, with the line
    std::function<void()> close;                 // Escape in the input
    std::function<void()> commandReturn;         // Ctrl+Return in the input
    std::function<void()> organize;              // the organize button
    std::function<void(int)> standalone; // the hand-over button: the turn's index, or the number of turns for the
                                         // pending question
};

} // namespace vantrop
