// The chip of the translate tab that names the language a native-language text is written in.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// `DirectionLabel.of(viewModel.text, viewModel.isNativeInput)` in QML.
class DirectionLabel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit DirectionLabel(QObject* parent = nullptr) : QObject(parent) {}

    // "express.direction" with {from} = the name of the text's guessed input language (the process's native
    // language helps); empty unless `nativeInput`, and for a text that is empty once its CR-LF pairs are folded and
    // its ends trimmed.
    Q_INVOKABLE static QString of(const QString& text, bool nativeInput);
};

} // namespace vantrop
