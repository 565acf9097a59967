// A SingleInstance with the role the test sets; requestReopen() plays a later launch.
//
//   test::FakeSingleInstance instance(platform::InstanceRole::primary);
//   instance.requestReopen(); // reopenRequested fires
#pragma once

#include "platform/session/SingleInstance.h"

namespace vantrop::test {

class FakeSingleInstance : public platform::SingleInstance {
public:
    explicit FakeSingleInstance(platform::InstanceRole role, bool delivered = true, QString problem = {})
        : m_role(role), m_delivered(delivered), m_problem(std::move(problem))
    {}

    platform::InstanceRole role() const override { return m_role; }
    bool reopenDelivered() const override { return m_delivered; }
    QString problem() const override { return m_problem; }
    void requestReopen() { Q_EMIT reopenRequested(); }

private:
    platform::InstanceRole m_role;
    bool m_delivered;
    QString m_problem;
};

} // namespace vantrop::test
