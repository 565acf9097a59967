// Whether the change list under a writing check's result is open, remembered across checks unless the owner says not.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class UserDefaults;

// Main thread only.
class WhyPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of a WriteResultModel")
    Q_PROPERTY(bool whyOpen READ whyOpen WRITE setWhyOpen NOTIFY whyOpenChanged FINAL)
public:
    static constexpr const char* whyOpenKey = "writeBoxWhyOpen";

    // `defaults` keeps "writeBoxWhyOpen" and must outlive this; without one (tests) it lives here only.
    explicit WhyPanel(UserDefaults* defaults, QObject* parent = nullptr);

    bool whyOpen() const { return m_whyOpen; }
    bool remembersWhy() const { return m_remembersWhy; }
    // Set right after creation by an owner whose open state is not remembered (the auto pop-up card).
    void setRemembersWhy(bool remembers) { m_remembersWhy = remembers; }
    // Sets whyOpen and, while remembersWhy, stores it.
    Q_INVOKABLE void setWhyOpen(bool open);
    // whyOpen as stored now, for a model made a while before it is shown.
    void reloadWhyOpen();

Q_SIGNALS:
    void whyOpenChanged();

private:
    bool stored() const;

    UserDefaults* m_defaults;
    bool m_localOpen = false; // the stored flag when there is no store
    bool m_whyOpen = false;
    bool m_remembersWhy = true;
};

} // namespace vantrop
