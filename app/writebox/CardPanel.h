// The auto pop-up's card window: the writing box's view drawn as a small card over another application.
#pragma once

#include "app/ui/FloatingPanel.h"

#include <QRectF>
#include <QSizeF>

class QQmlEngine;

namespace vantrop {

class WriteBoxActions;
class WriteBoxModel;

// Never takes the keyboard focus, not even when clicked, so the user types on in the other application; out of
// taskbars and pagers, above other windows. Main thread only.
class CardPanel : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 12;

    CardPanel(QQmlEngine& engine, WriteBoxModel& model, WriteBoxActions& actions);

    // The size the card's content asks for.
    QSizeF contentSize() const;
    // Moves and sizes the card and shows it without activating it.
    void showAt(const QRectF& frame);
    // Sets the frame of a card that shows already.
    void moveTo(const QRectF& frame);

Q_SIGNALS:
    // The content asks for another size.
    void contentSizeChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace vantrop
