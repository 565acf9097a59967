#include "app/screenshot/ScreenshotSession.h"

#include "core/foundation/Async.h"

namespace vantrop {

class ScreenshotOverlay {};
struct ScreenshotSession::Recognition {};
struct ScreenshotSession::Waiter {
    OneShot<std::optional<ScreenshotResult>> shot;
};

ScreenshotSession::ScreenshotSession(WordChecker* words, std::optional<QString> app, QQmlEngine& engine,
                                     ScreenshotServices services, QObject* parent)
    : QObject(parent), m_words(words), m_app(std::move(app)), m_engine(engine), m_services(std::move(services)),
      m_waiter(std::make_shared<Waiter>())
{}

ScreenshotSession::~ScreenshotSession() = default;

QCoro::Task<std::optional<ScreenshotResult>> ScreenshotSession::run()
{
    co_return std::nullopt;
}

void ScreenshotSession::end(std::optional<ScreenshotResult> result)
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_waiter->shot.setValue(std::move(result));
}

} // namespace vantrop
