/*
 * Builds the consent window hidden, refits it as its content or the language changes, and reports
 * one answer. Agreeing, declining and closing the window all end in answer(), where the first call
 * wins and later ones do nothing.
 */
#include "app/writebox/AutoPopConsent.h"

#include "app/ui/DockPolicy.h"
#include "app/ui/LanguageWatch.h"
#include "app/ui/WindowFitting.h"
#include "core/foundation/L.h"

#include <QJSEngine>
#include <QQuickItem>
#include <QTimer>

namespace vantrop {

AutoPopConsent::AutoPopConsent(QQmlEngine& engine, QObject* parent) : QObject(parent)
{
    // Keeps the QML engine from deleting this object, which the view holds as a property.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_window = makeDialogWindow(engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Writebox/AutoPopConsentView.qml")),
                                {{QStringLiteral("consent"), QVariant::fromValue(this)}});
    m_window->setTitle(L::text(QStringLiteral("writeBox.auto.title")));
    whenClosed(*m_window, this, [this] { answer(false); });
    const auto refit = [this] {
        // Put off to a later event loop turn so the layout can settle first; an answered window is
        // left alone.
        QTimer::singleShot(0, this, [this] {
            if (!m_answered)
                fitWindowToRoot(*m_window, false);
        });
    };
    if (QQuickItem* root = m_window->rootObject())
        connect(root, &QQuickItem::implicitHeightChanged, this, refit);
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, [this, refit] {
        m_window->setTitle(L::text(QStringLiteral("writeBox.auto.title")));
        refit();
    });
    fitWindowToRoot(*m_window, true);
}

AutoPopConsent::~AutoPopConsent()
{
    DockPolicy::shared().forget(m_window.get());
}

void AutoPopConsent::present()
{
    DockPolicy::shared().show(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void AutoPopConsent::agree()
{
    answer(true);
}

void AutoPopConsent::decline()
{
    answer(false);
}

void AutoPopConsent::answer(bool agreed)
{
    if (m_answered)
        return;
    // Set before close(), since closing comes back through whenClosed() as a decline, which could
    // otherwise get in ahead of an agreement.
    m_answered = true;
    m_window->close();
    Q_EMIT answered(agreed);
}

} // namespace vantrop
