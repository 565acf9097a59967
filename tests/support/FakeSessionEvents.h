// SessionEvents whose signals the test sends.
//
//   auto events = std::make_unique<test::FakeSessionEvents>();
//   auto* raw = events.get();
//   SyncTriggers triggers(std::move(events));
//   Q_EMIT raw->woke();
#pragma once

#include "platform/session/SessionEvents.h"

namespace vantrop::test {

class FakeSessionEvents : public platform::SessionEvents {};

} // namespace vantrop::test
