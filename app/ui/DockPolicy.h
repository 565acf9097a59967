// Which windows make the application a regular one (shown in the Dock) and when it goes back to a tray-only one.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace vantrop {

enum class ActivationPolicy { regular, accessory };

// Regular while at least one tracked window is open, accessory otherwise. Linux desktops have no activation policy
// to switch, so the platform side sets nothing; the policy is still kept, for the shell and for tests. Main
// thread only.
class DockPolicy : public QObject {
    Q_OBJECT
public:
    // `setPolicy` applies a changed policy to the platform (nothing on Linux).
    explicit DockPolicy(std::function<void(ActivationPolicy)> setPolicy = {}, QObject* parent = nullptr);

    // The instance of the process, created on first use.
    static DockPolicy& shared();

    // Tracks the window until it closes (or is destroyed, or forgotten) and applies the rule at once. A window is
    // tracked once.
    void show(QWindow* window);
    // Stops tracking it and applies the rule on the next turn of the event loop (also for an untracked window).
    void forget(QWindow* window);
    // Sets the policy from the number of tracked windows, when it differs from the current one.
    void apply();

    ActivationPolicy policy() const { return m_policy; }
    bool isTracked(QWindow* window) const { return m_windows.contains(window); }
    qsizetype trackedCount() const { return m_windows.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(ActivationPolicy)> m_setPolicy;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
    QHash<QWindow*, QPointer<QWindow>> m_windows;
    QHash<QWindow*, QMetaObject::Connection> m_observers; // exactly the keys of m_windows
};

} // namespace vantrop
