// The sidebar content's gestures: the closures the capture window fills and the object QML calls them through.
#pragma once

#include "app/ask/SidebarState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vantrop {

// In declaration order; every closure holds its controller weakly and does nothing once it is gone; an empty
// closure does nothing.
struct MainActions {
    std::function<void(MainTab)> selectTab;                    // a tab chosen by the user
    std::function<void()> send;                                // the Ask input becomes a question of the feed
    std::function<void()> paste;                               // the clipboard becomes this window's capture
    std::function<void()> screenshot;                          // a screenshot for this window
    std::function<void()> escape;                              // back to the bubble
    std::function<void()> load;                                // the capture's text into the explanation tab
    std::function<void(QString before, QString after)> pasted; // the Ask input's text around a paste
    std::function<void()> login;                               // opens the sign-in window and waits for it
    std::function<void()> clear;                               // clears the feed, with an undo offer
    std::function<void()> undoClear;                           // brings the cleared entries back
};

// The QML face of MainActions: one invokable per closure, with the closure's name.
class MainActionsObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MainActions)
    QML_UNCREATABLE("made by the capture window")
    // Whether there is a screenshot action to offer.
    Q_PROPERTY(bool screenshotAvailable READ screenshotAvailable CONSTANT FINAL)
public:
    explicit MainActionsObject(MainActions actions = {}, QObject* parent = nullptr)
        : QObject(parent), m_actions(std::move(actions))
    {}

    const MainActions& actions() const { return m_actions; }
    bool screenshotAvailable() const { return bool(m_actions.screenshot); }
    void setActions(MainActions actions) { m_actions = std::move(actions); }

    // The tab by its raw value ("ask", "explain", "notes"); other texts do nothing.
    Q_INVOKABLE void selectTab(const QString& tab)
    {
        if (const std::optional<MainTab> chosen = fromRaw<MainTab>(tab)) {
            run(m_actions.selectTab, *chosen);
        }
    }
    Q_INVOKABLE void send() { run(m_actions.send); }
    Q_INVOKABLE void paste() { run(m_actions.paste); }
    Q_INVOKABLE void screenshot() { run(m_actions.screenshot); }
    Q_INVOKABLE void escape() { run(m_actions.escape); }
    Q_INVOKABLE void load() { run(m_actions.load); }
    Q_INVOKABLE void pasted(const QString& before, const QString& after) { run(m_actions.pasted, before, after); }
    Q_INVOKABLE void login() { run(m_actions.login); }
    Q_INVOKABLE void clear() { run(m_actions.clear); }
    Q_INVOKABLE void undoClear() { run(m_actions.undoClear); }

private:
    template <class Closure, class... Args> static void run(const Closure& closure, Args&&... args)
    {
        if (closure) {
            closure(std::forward<Args>(args)...);
        }
    }

    MainActions m_actions;
};

} // namespace vantrop
