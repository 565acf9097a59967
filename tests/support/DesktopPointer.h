// The pointer moved, pressed and released "by the user" through XTest, on a connection of its own (as DesktopKeys
// does for keys): X11Desktop's clicks and drags, and the steps of tests that run their own events in between.
#pragma once

#include <QPoint>

#include <memory>

namespace vantrop::test {

class DesktopPointer {
public:
    enum class Button { left = 1, middle = 2, right = 3 };

    DesktopPointer(); // throws std::runtime_error without a display
    ~DesktopPointer();

    // Each call reaches the server before it returns; points in root coordinates.
    void moveTo(QPoint point);
    void press(Button button = Button::left);
    void release(Button button = Button::left);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrop::test
