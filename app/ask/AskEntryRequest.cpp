/*
 * Gives each phase the name shown to QML, announces a phase change with phaseChanged() and then
 * changed(), and keeps at most one waiting connection, which is disconnected on replacement,
 * cancelling and destruction.
 */
#include "app/ask/AskEntryRequest.h"

#include "core/foundation/Assign.h"

namespace vantrop {

QString AskPhase::name() const
{
    switch (m_kind) {
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::routing:
        return QStringLiteral("routing");
    case Kind::working:
        return QStringLiteral("working");
    case Kind::done:
        return QStringLiteral("done");
    case Kind::needLogin:
        return QStringLiteral("needLogin");
    }
    return {};
}

AskEntryRequest::AskEntryRequest(AskPhase phase, QObject* parent) : QObject(parent), m_phase(std::move(phase)) {}

AskEntryRequest::~AskEntryRequest()
{
    QObject::disconnect(m_waiting);
}

void AskEntryRequest::setPhase(AskPhase phase)
{
    if (!assign(m_phase, std::move(phase)))
        return;
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

void AskEntryRequest::setWaiting(QMetaObject::Connection connection)
{
    // Overwriting the handle would not end the old connection, whose slot could still run.
    QObject::disconnect(m_waiting);
    m_waiting = std::move(connection);
}

void AskEntryRequest::cancelWaiting()
{
    QObject::disconnect(m_waiting);
    // With an empty handle isWaiting() is false.
    m_waiting = {};
}

} // namespace vantrop
