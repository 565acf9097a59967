// The question of the usage-mode window: work or learning.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vantrop {

// Each card reports its mode ("work" or "learning") through `choose`. Main thread only.
class UsageModeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the usage-mode window")
public:
    explicit UsageModeModel(std::function<void(const QString&)> choose, QObject* parent = nullptr);

    Q_INVOKABLE void chooseWork();
    Q_INVOKABLE void chooseLearning();

private:
    std::function<void(const QString&)> m_choose;
};

} // namespace vantrop
