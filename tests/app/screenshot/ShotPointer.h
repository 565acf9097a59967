// The pointer moved, pressed and released "by the user" through XTest, on a connection of its own, for drags that
// X11Desktop's click does not make.
#pragma once

#include <QPoint>

#include <memory>

namespace vantrop::test {

class ShotPointer {
public:
    enum class Button { left = 1, right = 3 };

    ShotPointer(); // throws std::runtime_error without a display
    ~ShotPointer();

    // Each call reaches the server before it returns; points in root coordinates.
    void moveTo(QPoint point);
    void press(Button button = Button::left);
    void release(Button button = Button::left);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrop::test
