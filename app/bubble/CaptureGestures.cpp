#include "app/bubble/CaptureGestures.h"

#include "app/bubble/GestureAction.h"
#include "core/foundation/RawEnum.h"

namespace vantrop {

CaptureGestures::CaptureGestures(QObject* parent) : QObject(parent) {}

void CaptureGestures::speak()
{
    runAction(m_actions.speak);
}
void CaptureGestures::copy()
{
    runAction(m_actions.copy);
}
void CaptureGestures::expand()
{
    runAction(m_actions.expand);
}
void CaptureGestures::togglePin()
{
    runAction(m_actions.togglePin);
}
void CaptureGestures::close()
{
    runAction(m_actions.close);
}
void CaptureGestures::translate()
{
    runAction(m_actions.translate);
}
void CaptureGestures::retry()
{
    runAction(m_actions.retry);
}
void CaptureGestures::edited()
{
    runAction(m_actions.edited);
}
void CaptureGestures::login()
{
    runAction(m_actions.login);
}
void CaptureGestures::save()
{
    runAction(m_actions.save);
}
void CaptureGestures::quickSave()
{
    runAction(m_actions.quickSave);
}
void CaptureGestures::retake()
{
    runAction(m_actions.retake);
}
void CaptureGestures::openSystemSettings()
{
    runAction(m_actions.openSystemSettings);
}
void CaptureGestures::maximize()
{
    runAction(m_actions.maximize);
}
void CaptureGestures::selectTab(Bubble::Tab tab)
{
    runAction(m_actions.selectTab, tab);
}
void CaptureGestures::copyEnglish()
{
    runAction(m_actions.copyEnglish);
}
void CaptureGestures::setScene(const QString& scene)
{
    if (const std::optional<WriteScene> value = fromRaw<WriteScene>(scene)) {
        runAction(m_actions.setScene, *value);
    }
}

} // namespace vantrop
