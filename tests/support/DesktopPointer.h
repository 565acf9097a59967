// The pointer moved, pressed and released "by the user" through XTest, on a connection of its own (as DesktopKeys
// does for keys), for the drags that X11Desktop::click does not make.
#pragma once

#include <QPoint>

#include <memory>

namespace vantrop::test {

class DesktopPointer {
public:
    enum class Button { left = 1, right = 3 };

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
