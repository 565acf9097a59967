// The chip of the top row that names the language a text is written in when it is not English.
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
    // The grammar tab's chip: with a finished check, empty for English, else named after the result's language
    // (`resultLanguage`); before one, empty unless the text reads as the native language.
    Q_INVOKABLE static QString ofGrammar(const QString& text, bool hasResult, bool resultEnglish,
                                         const QString& resultLanguage);
};

} // namespace vantrop
