#include "core/foundation/Errors.h"

#include "core/foundation/L.h"

#include <cstdlib>
#include <cxxabi.h>
#include <system_error>
#include <typeinfo>

namespace vantrop {

namespace {

QString unqualifiedName(const char* mangled)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString full = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    // The last component outside template arguments.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < full.size(); ++i) {
        const QChar c = full.at(i);
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (depth == 0 && c == u':' && full.at(i + 1) == u':')
            start = i + 2;
    }
    return full.mid(start);
}

} // namespace

QString CoreError::kindName(Kind kind)
{
    switch (kind) {
    case CoreError::Kind::invalidArgument:
        return QStringLiteral("ArgumentException");
    case CoreError::Kind::invalidOperation:
        return QStringLiteral("InvalidOperationException");
    case CoreError::Kind::missingField:
        return QStringLiteral("KeyNotFoundException");
    case CoreError::Kind::invalidFormat:
        return QStringLiteral("FormatException");
    }
    return QStringLiteral("CoreError");
}

QString NeedLoginError::localizedDescription() const
{
    return L::text(QStringLiteral("app.needLogin"));
}

const char* NeedLoginError::what() const noexcept
{
    thread_local QByteArray text;
    try {
        text = localizedDescription().toUtf8();
    } catch (...) {
        text = QByteArrayLiteral("NeedLoginError");
    }
    return text.constData();
}

QString NeedLoginError::logDescription() const
{
    return QLatin1String("NeedLoginError: ") + localizedDescription();
}

CoreError::CoreError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)), m_what(m_text.toUtf8()) {}

QString CoreError::logDescription() const
{
    return kindName(m_kind) + QLatin1String(": ") + m_text;
}

QString describeError(const std::exception& error)
{
    try {
        if (const auto* loggable = dynamic_cast<const LoggableError*>(&error))
            return loggable->logDescription();
        QString text = unqualifiedName(typeid(error).name());
        if (const auto* system = dynamic_cast<const std::system_error*>(&error))
            text += QLatin1Char(' ') + QString::fromUtf8(system->code().category().name()) + QLatin1Char('#') +
                    QString::number(system->code().value());
        return text;
    } catch (...) {
        return QStringLiteral("UnknownError");
    }
}

QString describeError(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("UnknownError");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? unqualifiedName(type->name()) : QStringLiteral("UnknownError");
    }
}

QString errorTypeName(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("UnknownError");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return unqualifiedName(typeid(e).name());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? unqualifiedName(type->name()) : QStringLiteral("UnknownError");
    }
}

} // namespace vantrop
