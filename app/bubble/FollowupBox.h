// The follow-up questions of a capture window's bubble: what they are about and how they are asked.
#pragma once

#include "app/cards/FollowupModel.h"
#include "core/language/Followup.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>

namespace vantrop {

class AskEntry;
class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;

// Made by the window with its model; lives as long as the window.
class FollowupBox : public QObject {
    Q_OBJECT
public:
    explicit FollowupBox(CaptureWindowController& window);

    // What the bubble's follow-up questions are about: the grammar result on the grammar tab, the translation on the
    // translate tab; none while there is no such result.
    std::optional<FollowupContext> followupContext() const;
    // The suggested first question of a thread on the current tab.
    QString firstFollowupQuestion() const;
    // Fills the follow-up model's hooks (once, by the constructor).
    void wireFollowup();
    // The follow-up box's gestures: copy, replace into the running target, close, Ctrl+Return copying the grammar
    // result back, organize.
    FollowupActions followupActions();
    // The translate tab's answered thread goes to the explanation page with its subject and terms; the capture
    // becomes its English text. Nothing without an answered turn, a translation or the text it was made from.
    void organizeFollowup();
    // The same for an entry's thread (AskEntry::organizePayload); nothing when it has none.
    void organizeFollowup(const std::shared_ptr<AskEntry>& entry);

private:
    static QCoro::Task<FollowupReply> askFollowup(QPointer<FollowupBox> self, FollowupContext context,
                                                  QList<FollowupTurn> turns, QString question);

    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
};

} // namespace vantrop
