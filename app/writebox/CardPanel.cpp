/*
 * Size runs both ways between the window and its QML root: the root's implicit size tells what the
 * content wants and is signalled on, while a frame passed to moveTo or showAt sizes the window,
 * which stretches the root to fit.
 */
#include "app/writebox/CardPanel.h"

#include "app/ui/Appearance.h"
#include "app/ui/LanguageWatch.h"
#include "app/ui/Palette.h"
#include "app/writebox/WriteBoxActions.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/foundation/L.h"

#include <QMouseEvent>
#include <QQmlContext>
#include <QQuickItem>

namespace vantrop {

CardPanel::CardPanel(QQmlEngine& engine, WriteBoxModel& model, WriteBoxActions& actions)
    : FloatingPanel(QRect(0, 0, 420, 120), &engine)
{
    setFlags(flags() | Qt::WindowDoesNotAcceptFocus);
    setTitle(L::text(QStringLiteral("writeBox.auto.aria")));
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this,
            [this] { setTitle(L::text(QStringLiteral("writeBox.auto.aria"))); });
    // Must come before setSource, which builds the root object with these. Only pointers are
    // passed, so both objects must outlive the card.
    setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)},
                          {QStringLiteral("actions"), QVariant::fromValue(&actions)}});
    setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Writebox/AutoPopCard.qml")));
    setResizeMode(QQuickView::SizeRootObjectToView);
    if (QQuickItem* root = rootObject()) {
        connect(root, &QQuickItem::implicitWidthChanged, this, &CardPanel::contentSizeChanged);
        connect(root, &QQuickItem::implicitHeightChanged, this, &CardPanel::contentSizeChanged);
    }
}

QSizeF CardPanel::contentSize() const
{
    const QQuickItem* root = rootObject();
    if (!root)
        return QSizeF(420, 120);
    // At least 1 by 1, even while the content has no implicit size.
    return QSizeF(std::max<qreal>(1, root->implicitWidth()), std::max<qreal>(1, root->implicitHeight()));
}

void CardPanel::moveTo(const QRectF& frame)
{
    // Rounds outwards to whole pixels: x 10.4 with width 100 spans 10 to 111, so 101 wide.
    setGeometry(frame.toAlignedRect());
    cutToCard(QRectF(QPointF(0, 0), frame.size()), cornerRadius, Palette::card.resolve(Theme::shared().appearance()));
}

void CardPanel::showAt(const QRectF& frame)
{
    // Placed before show(), so the card doesn't first appear at its old position.
    moveTo(frame);
    if (!isVisible())
        show();
    raise();
}

void CardPanel::mousePressEvent(QMouseEvent* event)
{
    // A click acts on the card but leaves the keyboard focus where the user types.
    QQuickView::mousePressEvent(event);
}

} // namespace vantrop
