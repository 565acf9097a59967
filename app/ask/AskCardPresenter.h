// What the card of one ask entry shows: per phase and card family, which texts, rows, chips and buttons appear, their
// titles, tips and enabled states, for the card view and its bodies to bind.
#pragma once

#include "app/ask/AskCardActionsRow.h"
#include "app/ask/AskCardAnswerBody.h"
#include "app/ask/AskCardGrammarBody.h"
#include "app/ask/AskCardTranslationBody.h"
#include "app/ask/AskEntry.h"
#include "app/ui/UsageModeState.h"
#include "platform/x11/DesktopWindows.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantrop {

// Main thread only. `AskCardPresenter { entry: card.entry; usage: card.usage }`: the view data follow every change of
// the entry (its card models included), of the usage mode and of the interface language, and announce only real
// changes (viewChanged).
class AskCardPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // QML names the values with their enum: AskCardPresenter.Phase.Failed, AskCardPresenter.Body.None.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(vantrop::AskEntry* entry READ entry WRITE setEntry NOTIFY entryChanged FINAL)
    Q_PROPERTY(vantrop::UsageModeState* usage READ usage WRITE setUsage NOTIFY usageChanged FINAL)

    // ---- the frame ----
    Q_PROPERTY(Phase phase READ phase NOTIFY viewChanged FINAL)
    // The learning mode: saves, stars and keeps are offered.
    Q_PROPERTY(bool learning READ learning NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsTag READ showsTag NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString tagText READ tagText NOTIFY viewChanged FINAL)
    // Palette names of the kind tag's colours.
    Q_PROPERTY(QString tagColor READ tagColor NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString tagFill READ tagFill NOTIFY viewChanged FINAL)
    // The progress row's text; empty when the row is hidden.
    Q_PROPERTY(QString progressText READ progressText NOTIFY viewChanged FINAL)
    // The meaning line of a grammar entry at work; empty when hidden.
    Q_PROPERTY(QString workingMeaning READ workingMeaning NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString failureText READ failureText NOTIFY viewChanged FINAL)
    Q_PROPERTY(Body body READ body NOTIFY viewChanged FINAL)
    // The text of a done offTopic or needsContext card.
    Q_PROPERTY(QString messageText READ messageText NOTIFY viewChanged FINAL)
    // A choice card's options: {option, caption} each.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY viewChanged FINAL)

    // ---- the translation body ----
    Q_PROPERTY(vantrop::AskCardTranslationBody* translationBody READ translationBody CONSTANT FINAL)

    // ---- the answer body ----
    Q_PROPERTY(vantrop::AskCardAnswerBody* answerBody READ answerBody CONSTANT FINAL)

    // ---- the how-to-say body ----
    // The express card's key terms: {english, tip, saved, id} each.
    Q_PROPERTY(QVariantList expressTerms READ expressTerms NOTIFY viewChanged FINAL)
    Q_PROPERTY(ExpressStage expressStage READ expressStage NOTIFY viewChanged FINAL)

    // ---- the actions row ----
    Q_PROPERTY(vantrop::AskCardActionsRow* actionsRow READ actionsRow CONSTANT FINAL)

    // ---- the grammar body ----
    Q_PROPERTY(vantrop::AskCardGrammarBody* grammarBody READ grammarBody CONSTANT FINAL)
public:
    enum class Phase { Routing, Working, Done, NeedLogin, Failed };
    Q_ENUM(Phase)
    // What the done card holds between its tag and its actions row.
    enum class Body { None, Message, Choice, Translation, Answer, HowToSay, Grammar };
    Q_ENUM(Body)
    enum class ExpressStage { None, Pending, Failed, Lines };
    Q_ENUM(ExpressStage)

    // The longest collapsed texts (UTF-16 units) that a save and a quick save take.
    static constexpr qsizetype saveLimit = 600;
    static constexpr qsizetype quickSaveLimit = 1000;
    // Ways shown before the more-ways link while the card holds at least this many.
    static constexpr int foldedWays = 2;
    static constexpr int foldFrom = 3;

    // What the cards read of the application; one for the process, set once at start-up.
    struct Environment {
        // The user's native-language tag, or none (the default).
        std::function<std::optional<QString>()> nativeLanguage;
        // Whether the application a text came from has quit (default: it still runs).
        std::function<bool(const platform::RunningApplication&)> isTerminated;
    };
    static Environment& environment();

    // The view data, as computed for the entry and the mode.
    struct ViewState;

    explicit AskCardPresenter(QObject* parent = nullptr);
    ~AskCardPresenter() override;

    AskEntry* entry() const { return m_entry; }
    void setEntry(AskEntry* entry);
    UsageModeState* usage() const { return m_usage; }
    void setUsage(UsageModeState* usage);

    Phase phase() const;
    bool learning() const;
    bool showsTag() const;
    QString tagText() const;
    QString tagColor() const;
    QString tagFill() const;
    QString progressText() const;
    QString workingMeaning() const;
    QString failureText() const;
    Body body() const;
    QString messageText() const;
    QVariantList choices() const;
    QVariantList expressTerms() const;
    ExpressStage expressStage() const;

    AskCardTranslationBody* translationBody() const { return m_translationBody; }
    AskCardAnswerBody* answerBody() const { return m_answerBody; }
    AskCardActionsRow* actionsRow() const { return m_actionsRow; }
    AskCardGrammarBody* grammarBody() const { return m_grammarBody; }

    // ---- gestures that change the entry itself ----
    // The more-ways link: every way shows.
    Q_INVOKABLE void showAllWays();
    // The follow-up toggle: an open box closes; a closed one asks the actions to open it (true), nothing here.
    Q_INVOKABLE bool toggleFollowup();
    // The id of the express card's first term with this English text; empty when none has it.
    Q_INVOKABLE QString expressTermId(const QString& english) const;

Q_SIGNALS:
    void entryChanged();
    void usageChanged();
    void viewChanged();

private:
    ViewState computeState() const;
    void refresh();
    void watchEntry();

    QPointer<AskEntry> m_entry;
    QPointer<UsageModeState> m_usage;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<ViewState> m_state; // as last announced
    AskCardTranslationBody* m_translationBody;
    AskCardAnswerBody* m_answerBody;
    AskCardActionsRow* m_actionsRow;
    AskCardGrammarBody* m_grammarBody;
};

} // namespace vantrop
