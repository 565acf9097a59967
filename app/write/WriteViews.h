// What the writing views compute for QML, as one singleton: `WriteViews.modeChips(foreign, "fix")`.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class WriteViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit WriteViews(QObject* parent = nullptr);

    // The mode chips, each {mode (raw value), labelKey, selected}; an unknown `selected` marks no chip.
    Q_INVOKABLE QVariantList modeChips(bool foreign, const QString& selected) const;
};

} // namespace vantrop
