// The hot-key hint under the Ask input, with the keys as Linux users read them.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class AskInputHint : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "main.empty.translate" with the clipboard key, then, when a quick-translate key is set, a line break and
    // "main.empty.quick" with it. The keys come in their stored form ("⇧⌘1") and are shown by their labels
    // ("Ctrl+Shift+1"); a stored text that is no hot key is shown as it is. `language` is only read so that a
    // binding follows a switch of the interface language.
    Q_INVOKABLE static QString text(const QString& clipboard, const QString& quick, const QString& language = {});

    // The label of a stored hot key, or the text itself when it is none.
    static QString keyLabel(const QString& stored);
};

} // namespace vantrop
