// What the card of one ask entry shows: per phase and card family, which texts, rows, chips and buttons appear, their
// titles, tips and enabled states, for the card view and its bodies to bind.
#pragma once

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

// A save or quick-save chip of a translation card.
struct AskSaveChip {
    Q_GADGET
    QML_VALUE_TYPE(askSaveChip)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString kind MEMBER kind FINAL)
    Q_PROPERTY(bool enabled MEMBER enabled FINAL)
    Q_PROPERTY(QString tip MEMBER tip FINAL)
public:
    QString title;
    QString kind = QStringLiteral("save"); // "save", or "done" once saved
    bool enabled = false;
    QString tip;

    bool operator==(const AskSaveChip&) const = default;
};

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
    Q_PROPERTY(QString translationText READ translationText NOTIFY viewChanged FINAL)
    // What the speak button reads: the translation into English, else the question with white space collapsed.
    Q_PROPERTY(QString translationSpeech READ translationSpeech NOTIFY viewChanged FINAL)
    // The note under a clipped translation; empty unless the text was clipped.
    Q_PROPERTY(QString clipNote READ clipNote NOTIFY viewChanged FINAL)

    // ---- the answer body ----
    Q_PROPERTY(QString bestAnswer READ bestAnswer NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString detail READ detail NOTIFY viewChanged FINAL)
    // The ways shown: {english, tag, note, saved, separated (a dashed rule above it)} each.
    Q_PROPERTY(QVariantList ways READ ways NOTIFY viewChanged FINAL)
    // Under the ways: "state.generating" before the second reply, the failure note when it failed, else empty.
    Q_PROPERTY(QString waysNote READ waysNote NOTIFY viewChanged FINAL)
    // The link that shows the hidden ways; empty when none are hidden.
    Q_PROPERTY(QString moreWaysText READ moreWaysText NOTIFY viewChanged FINAL)
    // Key terms of the answer: {english, tip, saved} each.
    Q_PROPERTY(QVariantList terms READ terms NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString answerTip READ answerTip NOTIFY viewChanged FINAL)

    // ---- the how-to-say body ----
    // The express card's key terms: {english, tip, saved, id} each.
    Q_PROPERTY(QVariantList expressTerms READ expressTerms NOTIFY viewChanged FINAL)
    Q_PROPERTY(ExpressStage expressStage READ expressStage NOTIFY viewChanged FINAL)

    // ---- the actions row ----
    Q_PROPERTY(bool showsActions READ showsActions NOTIFY viewChanged FINAL)
    // The switch chips: {option, caption} each.
    Q_PROPERTY(QVariantList switches READ switches NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsSaveChips READ showsSaveChips NOTIFY viewChanged FINAL)
    Q_PROPERTY(vantrop::AskSaveChip saveChip READ saveChip NOTIFY viewChanged FINAL)
    Q_PROPERTY(vantrop::AskSaveChip quickSaveChip READ quickSaveChip NOTIFY viewChanged FINAL)
    Q_PROPERTY(SaveAll saveAll READ saveAll NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool saveAllEnabled READ saveAllEnabled NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsFollowupToggle READ showsFollowupToggle NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsFollowupPanel READ showsFollowupPanel NOTIFY viewChanged FINAL)

    // ---- the grammar body ----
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
    enum class Phase { Routing, Working, Done, NeedLogin, Failed };
    Q_ENUM(Phase)
    // What the done card holds between its tag and its actions row.
    enum class Body { None, Message, Choice, Translation, Answer, HowToSay, Grammar };
    Q_ENUM(Body)
    enum class ExpressStage { None, Pending, Failed, Lines };
    Q_ENUM(ExpressStage)
    enum class SaveAll { None, Badge, Chip };
    Q_ENUM(SaveAll)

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
    QString translationText() const;
    QString translationSpeech() const;
    QString clipNote() const;
    QString bestAnswer() const;
    QString detail() const;
    QVariantList ways() const;
    QString waysNote() const;
    QString moreWaysText() const;
    QVariantList terms() const;
    QString answerTip() const;
    QVariantList expressTerms() const;
    ExpressStage expressStage() const;
    bool showsActions() const;
    QVariantList switches() const;
    bool showsSaveChips() const;
    AskSaveChip saveChip() const;
    AskSaveChip quickSaveChip() const;
    SaveAll saveAll() const;
    bool saveAllEnabled() const;
    bool showsFollowupToggle() const;
    bool showsFollowupPanel() const;
    QString grammarMeaning() const;
    bool grammarForeign() const;
    QString sceneLabel() const;
    QVariantList scenes() const;
    bool showsCopyBack() const;
    bool showsReplace() const;
    bool replaceEnabled() const;
    QString grammarCopyText() const;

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
};

} // namespace vantrop
