// What a done grammar card's body shows: the meaning row, the mode chips' language, the scene menu and the copy and
// replace chips.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only; owned by an ask card presenter, which hands it each new state of its section.
class AskCardGrammarBody : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask card presenter")
    // The meaning row's text; empty without a meaning.
    Q_PROPERTY(QString grammarMeaning READ grammarMeaning NOTIFY viewChanged FINAL)
    // The mode chips leave out fix: the text is not English.
    Q_PROPERTY(bool grammarForeign READ grammarForeign NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString sceneLabel READ sceneLabel NOTIFY viewChanged FINAL)
    // The scene menu's items: {scene, title, on} each, in menu order.
    Q_PROPERTY(QVariantList scenes READ scenes NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsCopyBack READ showsCopyBack NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsReplace READ showsReplace NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool replaceEnabled READ replaceEnabled NOTIFY viewChanged FINAL)
    // What the copy chip copies: the checked text's edges around the final text, CRLF line ends when the text had
    // them; empty without a result.
    Q_PROPERTY(QString grammarCopyText READ grammarCopyText NOTIFY viewChanged FINAL)
public:
    struct State {
        QString grammarMeaning;
        bool grammarForeign = false;
        QString sceneLabel;
        QVariantList scenes;
        bool showsCopyBack = false;
        bool showsReplace = false;
        bool replaceEnabled = false;
        QString grammarCopyText;

        bool operator==(const State&) const = default;
    };

    explicit AskCardGrammarBody(QObject* parent);

    // Announces viewChanged when the state differs from the one shown.
    void setState(State state);

    QString grammarMeaning() const { return m_state.grammarMeaning; }
    bool grammarForeign() const { return m_state.grammarForeign; }
    QString sceneLabel() const { return m_state.sceneLabel; }
    QVariantList scenes() const { return m_state.scenes; }
    bool showsCopyBack() const { return m_state.showsCopyBack; }
    bool showsReplace() const { return m_state.showsReplace; }
    bool replaceEnabled() const { return m_state.replaceEnabled; }
    QString grammarCopyText() const { return m_state.grammarCopyText; }

Q_SIGNALS:
    void viewChanged();

private:
    State m_state;
};

} // namespace vantrop
