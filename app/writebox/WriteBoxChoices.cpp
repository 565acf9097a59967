/*
 * Keeps the current scene and mode, and derives from them the raw strings, the label key and the
 * menu rows that QML reads. Both setters pass through assign(), whose result decides whether
 * signals go out, so setting the value already held stays silent.
 */
#include "app/writebox/WriteBoxChoices.h"

#include "core/foundation/Assign.h"
#include "core/foundation/RawEnum.h"
#include "core/writing/WriteSceneGuess.h"

#include <QVariantMap>

namespace vantrop {

WriteBoxChoices::WriteBoxChoices(QObject* parent) : QObject(parent) {}

QString WriteBoxChoices::sceneName() const
{
    return rawValue(m_scene);
}

void WriteBoxChoices::setScene(WriteScene scene)
{
    if (assign(m_scene, scene)) {
        Q_EMIT sceneChanged();
        Q_EMIT changed();
    }
}

QString WriteBoxChoices::modeName() const
{
    return rawValue(m_mode);
}

void WriteBoxChoices::setMode(WriteMode mode)
{
    if (assign(m_mode, mode)) {
        Q_EMIT modeChanged();
        Q_EMIT changed();
    }
}

QString WriteBoxChoices::sceneLabel() const
{
    return sceneLabelKey(m_scene);
}

// Builds the rows anew on each read, so `on` follows m_scene. It therefore shares sceneChanged
// with the label: without that signal a bound menu would keep its old mark.
QVariantList WriteBoxChoices::sceneItems() const
{
    QVariantList items;
    for (const WriteScene scene : allCases<WriteScene>()) {
        items.append(QVariantMap{{QStringLiteral("scene"), rawValue(scene)},
                                 {QStringLiteral("title"), sceneLabelKey(scene)},
                                 {QStringLiteral("on"), scene == m_scene}});
    }
    return items;
}

} // namespace vantrop
