// The request of an ask entry: its phase, the number of its current run and a hand-over's wait for a result still
// pending in the bubble.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// The request state of an entry; failed carries the message shown. Two failed phases are equal when their messages
// are.
class AskPhase {
public:
    enum class Kind { failed, routing, working, done, needLogin };

    static AskPhase failed(QString message) { return AskPhase(Kind::failed, std::move(message)); }
    static AskPhase routing() { return AskPhase(Kind::routing); }
    static AskPhase working() { return AskPhase(Kind::working); }
    static AskPhase done() { return AskPhase(Kind::done); }
    static AskPhase needLogin() { return AskPhase(Kind::needLogin); }

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }
    // The failed message; empty in every other phase.
    const QString& message() const { return m_message; }
    // "failed", "routing", "working", "done" or "needLogin".
    QString name() const;

    bool operator==(const AskPhase&) const = default;

private:
    explicit AskPhase(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};

// Main thread only; owned by its entry. Every published property has its NOTIFY signal, and each change of the
// phase also emits changed() once.
class AskEntryRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask entry")
    // "failed", "routing", "working", "done" or "needLogin".
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged FINAL)
public:
    AskEntryRequest(AskPhase phase, QObject* parent);
    ~AskEntryRequest() override;

    const AskPhase& phase() const { return m_phase; }
    void setPhase(AskPhase phase);
    QString phaseName() const { return m_phase.name(); }
    const QString& phaseMessage() const { return m_phase.message(); }

    int seq() const { return m_seq; }
    // The number of a new run: seq() + 1, stored.
    int advanceSeq() { return ++m_seq; }
    // A hand-over's wait for a result still pending in the bubble; a new wait or cancelWaiting() disconnects the old.
    void setWaiting(QMetaObject::Connection connection);
    bool isWaiting() const { return static_cast<bool>(m_waiting); }
    void cancelWaiting();

Q_SIGNALS:
    // Once for every change of the phase.
    void changed();
    void phaseChanged();

private:
    AskPhase m_phase;
    int m_seq = 0;
    QMetaObject::Connection m_waiting;
};

} // namespace vantrop
