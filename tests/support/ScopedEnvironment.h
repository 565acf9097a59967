// Sets or unsets environment variables for one scope and restores the previous values when it ends.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace vantrop::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    // A value of std::nullopt unsets the variable.
    void set(const QByteArray& name, const std::optional<QByteArray>& value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name.constData())
                                  ? std::optional<QByteArray>(qgetenv(name.constData()))
                                  : std::nullopt});
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

} // namespace vantrop::test
