// What every ask card reports of the user's actions: the record of closures the capture window fills in, and the
// one object the card views call.
#pragma once

#include "app/ask/AskEntry.h"
#include "app/ask/ChangeAsk.h"
#include "app/cards/FollowupActions.h"
#include "core/language/AskService.h"
#include "core/language/AskSwitch.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace vantrop {

// The closures, in this order; the entry is the first argument where one is taken. Each closure the capture window
// builds holds the window weakly and does nothing once it is gone; an empty closure does nothing.
struct AskCardActions {
    using Entry = std::shared_ptr<AskEntry>;

    std::function<void(const Entry&, AskSwitch)> redo;
    std::function<void(const Entry&, AskSwitch)> pick;
    std::function<void(const Entry&)> retry;
    std::function<void(const Entry&)> login;
    std::function<void(const Entry&)> explain;
    std::function<void(const Entry&, const QString&)> explainWord;
    std::function<void(const Entry&, int)> askAbout;
    std::function<ChangeAskActions(const Entry&)> changeAsk;
    std::function<void(const Entry&, const QList<int>&)> keep;
    std::function<void(const Entry&, const WriteGroup&)> saveSentence;
    std::function<void(const Entry&, const QList<int>&)> askSentence;
    std::function<void(const Entry&, WriteMode)> setMode;
    std::function<void(const Entry&, WriteScene)> setScene;
    std::function<void(const QString&)> speak;
    std::function<void(const QString&)> copy;
    std::function<void(const Entry&)> saveTranslation;
    std::function<void(const Entry&)> quickSave;
    std::function<void(const Entry&)> starBest;
    std::function<void(const Entry&, const QUuid&)> starLine;
    std::function<void(const Entry&, const AskWay&)> starWay;
    std::function<void(const Entry&, const AskTerm&)> starTerm;
    std::function<void(const Entry&)> saveAll;
    std::function<void(const Entry&)> copyBack;
    std::function<void(const Entry&)> replace;
    std::function<void(const Entry&)> openFollowup;
    std::function<FollowupActions(const Entry&)> followup;
};

// Main thread only. What the QML card views call: each gesture finds the entry's shared handle and forwards to the
// record; values the views pass as text (switches, modes, scenes, ids) are read back, and an unknown one is
// ignored.
class AskCardActionsObject : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
public:
    explicit AskCardActionsObject(QObject* parent = nullptr);

    const AskCardActions& actions() const { return m_actions; }
    void setActions(AskCardActions actions) { m_actions = std::move(actions); }

    Q_INVOKABLE void redo(vantrop::AskEntry* entry, const QString& option);
    Q_INVOKABLE void pick(vantrop::AskEntry* entry, const QString& option);
    Q_INVOKABLE void retry(vantrop::AskEntry* entry);
    Q_INVOKABLE void login(vantrop::AskEntry* entry);
    Q_INVOKABLE void explain(vantrop::AskEntry* entry);
    Q_INVOKABLE void explainWord(vantrop::AskEntry* entry, const QString& word);
    Q_INVOKABLE void askAbout(vantrop::AskEntry* entry, int change);
    // The change-question actions of the entry, for its thread views.
    Q_INVOKABLE void sendChangeAsk(vantrop::AskEntry* entry, vantrop::ChangeAsk* ask);
    Q_INVOKABLE void addChangeAskToNotes(vantrop::AskEntry* entry, vantrop::ChangeAsk* ask);
    Q_INVOKABLE void escapeChangeAsk(vantrop::AskEntry* entry);
    Q_INVOKABLE void keep(vantrop::AskEntry* entry, const QList<int>& changes);
    // The sentence group of that number in the entry's check result.
    Q_INVOKABLE void saveSentence(vantrop::AskEntry* entry, int group);
    Q_INVOKABLE void askSentence(vantrop::AskEntry* entry, const QList<int>& changes);
    Q_INVOKABLE void setMode(vantrop::AskEntry* entry, const QString& mode);
    Q_INVOKABLE void setScene(vantrop::AskEntry* entry, const QString& scene);
    Q_INVOKABLE void speak(const QString& text);
    Q_INVOKABLE void copy(const QString& text);
    Q_INVOKABLE void saveTranslation(vantrop::AskEntry* entry);
    Q_INVOKABLE void quickSave(vantrop::AskEntry* entry);
    Q_INVOKABLE void starBest(vantrop::AskEntry* entry);
    Q_INVOKABLE void starLine(vantrop::AskEntry* entry, const QString& lineId);
    // The answer way with this English text.
    Q_INVOKABLE void starWay(vantrop::AskEntry* entry, const QString& english);
    // The term of the answer with this English text.
    Q_INVOKABLE void starTerm(vantrop::AskEntry* entry, const QString& english);
    Q_INVOKABLE void saveAll(vantrop::AskEntry* entry);
    Q_INVOKABLE void copyBack(vantrop::AskEntry* entry);
    Q_INVOKABLE void replace(vantrop::AskEntry* entry);
    Q_INVOKABLE void openFollowup(vantrop::AskEntry* entry);

private:
    AskCardActions m_actions;
};

} // namespace vantrop
