#include "app/bubble/CaptureGestures.h"

#include "core/foundation/RawEnum.h"

namespace vantrop {

namespace {
void run(const std::function<void()>& action)
{
    if (action) {
        action();
    }
}
template <class A> void run(const std::function<void(A)>& action, A argument)
{
    if (action) {
        action(std::move(argument));
    }
}
} // namespace

CaptureGestures::CaptureGestures(QObject* parent) : QObject(parent) {}

void CaptureGestures::speak()
{
    run(m_actions.speak);
}
void CaptureGestures::copy()
{
    run(m_actions.copy);
}
void CaptureGestures::expand()
{
    run(m_actions.expand);
}
void CaptureGestures::togglePin()
{
    run(m_actions.togglePin);
}
void CaptureGestures::close()
{
    run(m_actions.close);
}
void CaptureGestures::translate()
{
    run(m_actions.translate);
}
void CaptureGestures::retry()
{
    run(m_actions.retry);
}
void CaptureGestures::edited()
{
    run(m_actions.edited);
}
void CaptureGestures::login()
{
    run(m_actions.login);
}
void CaptureGestures::save()
{
    run(m_actions.save);
}
void CaptureGestures::quickSave()
{
    run(m_actions.quickSave);
}
void CaptureGestures::retake()
{
    run(m_actions.retake);
}
void CaptureGestures::openSystemSettings()
{
    run(m_actions.openSystemSettings);
}
void CaptureGestures::maximize()
{
    run(m_actions.maximize);
}
void CaptureGestures::selectTab(Bubble::Tab tab)
{
    run(m_actions.selectTab, tab);
}
void CaptureGestures::copyEnglish()
{
    run(m_actions.copyEnglish);
}
void CaptureGestures::setScene(const QString& scene)
{
    if (const std::optional<WriteScene> value = fromRaw<WriteScene>(scene)) {
        run(m_actions.setScene, *value);
    }
}

} // namespace vantrop
