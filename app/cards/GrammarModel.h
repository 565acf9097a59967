// One grammar check card: its result model, the mode and scene picked, the phase of the check, and what maps the
// result back onto the user's text.
#pragma once

#include "app/write/WriteResultModel.h"
#include "capture/CaptureSource.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

class UserDefaults;

// The white space around a text, kept to wrap a result the way the user's text was wrapped.
struct WhitespaceEdges {
    QString lead;
    QString trail;

    bool operator==(const WhitespaceEdges&) const = default;
};

// lead: the longest prefix of White_Space scalars; trail: the longest such suffix not reaching into lead (a text of
// white space only is all lead).
WhitespaceEdges whitespaceEdges(QStringView text);

// One check of a grammar card's text: what is sent, and what its result is shown with.
struct GrammarRequest {
    QString unified; // the user's text with "\r\n" made "\n"
    QString text;    // unified without the white space at its ends: what is checked
    QString clipped; // the part of text that is sent (WriteService::clipText)
    WriteMode mode = WriteMode::fix;
    WriteScene scene = WriteScene::general;
    QString key;       // WriteService::cacheKey of clipped, mode and scene
    bool crlf = false; // the user's text broke its lines with "\r\n"

    bool operator==(const GrammarRequest&) const = default;
};

// Main thread only. The owner (the capture window, an ask-feed entry) numbers its checks with advanceSeq(), applies
// only the answer whose number is still seq(), and sets the phase.
class GrammarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the capture window or an ask entry")
    Q_PROPERTY(vantrop::WriteResultModel* check READ check CONSTANT FINAL)
    Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged FINAL)
    Q_PROPERTY(QString scene READ sceneName NOTIFY sceneChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString failureText READ failureText NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY hasResultChanged FINAL)
    Q_PROPERTY(bool showMarks READ showMarks WRITE setShowMarks NOTIFY showMarksChanged FINAL)
    Q_PROPERTY(qreal inputHeight READ inputHeight WRITE setInputHeight NOTIFY inputHeightChanged FINAL)
public:
    enum class Phase { Failed, Idle, Working, Done, NeedLogin };
    Q_ENUM(Phase)

    static constexpr qreal initialInputHeight = 30;

    // `defaults` as for WriteResultModel.
    explicit GrammarModel(UserDefaults* defaults = nullptr, QObject* parent = nullptr);

    WriteResultModel* check() const { return m_check; }
    WriteMode mode() const { return m_mode; }
    QString modeName() const;
    void setMode(WriteMode mode);
    WriteScene scene() const { return m_scene; }
    QString sceneName() const;
    void setScene(WriteScene scene);
    Phase phase() const { return m_phase; }
    // The text of a failed check; empty in every other phase.
    const QString& failureText() const { return m_failureText; }
    // Any phase but Failed (whose text clears).
    void setPhase(Phase phase);
    void setFailed(QString text);
    bool showMarks() const { return m_showMarks; }
    void setShowMarks(bool show);
    qreal inputHeight() const { return m_inputHeight; }
    void setInputHeight(qreal height);

    const QString& resultKey() const { return m_resultKey; }
    void setResultKey(QString key) { m_resultKey = std::move(key); }
    const WhitespaceEdges& edges() const { return m_edges; }
    void setEdges(WhitespaceEdges edges) { m_edges = std::move(edges); }
    bool crlf() const { return m_crlf; }
    void setCrlf(bool crlf) { m_crlf = crlf; }
    int seq() const { return m_seq; }
    // The number of a new check: seq() + 1, stored.
    int advanceSeq() { return ++m_seq; }

    // Phase Done with a result in check().
    bool hasResult() const;

    // The answer of the latest check, all at once: check()->apply(result, text, mode), then the result key (the
    // mode, scene and text as sent, joined by "|"), the edges and the line-break style of the user's text, phase
    // Done.
    void showResult(WriteResult result, QString text, WriteMode mode, QString key, WhitespaceEdges edges, bool crlf);
    // The check of `text` in the card's mode and scene; fix is asked as natural for a text in the native language.
    // None for a text of white space only.
    std::optional<GrammarRequest> request(const QString& text, const std::optional<QString>& native) const;
    // The result of `request`, shown as above; a result that is not English turns the card's fix mode into natural.
    void showResult(const GrammarRequest& request, WriteResult result);
    // The text handed back for the user's text: the edges around check()'s final text, all line breaks "\r\n" when
    // the user's text had such; none unless hasResult() and there is a final text.
    std::optional<QString> handBackText() const;

    // The input views that edit this card's text; a view leaves the list when it is destroyed.
    Q_INVOKABLE void addTextView(QObject* view);
    QList<QObject*> textViews() const;

Q_SIGNALS:
    void modeChanged();
    void sceneChanged();
    void phaseChanged();
    void hasResultChanged();
    void showMarksChanged();
    void inputHeightChanged();
    // check() announced a change.
    void checkChanged();

private:
    void updateHasResult();

    WriteResultModel* m_check;
    WriteMode m_mode = WriteMode::fix;
    WriteScene m_scene = WriteScene::general;
    Phase m_phase = Phase::Idle;
    QString m_failureText;
    bool m_showMarks = true;
    qreal m_inputHeight = initialInputHeight;
    QString m_resultKey;
    WhitespaceEdges m_edges;
    bool m_crlf = false;
    int m_seq = 0;
    bool m_hasResult = false;
    QList<QPointer<QObject>> m_textViews;
};

// The writing record of a grammar card's current result, built once per result key and output so that repeated
// keeps and sentence saves send the same record (and the same "id").
class GrammarRecordCache {
public:
    // None when the card has no result. One record per result: a changed output (an undo, a restore) rebuilds the
    // text under the same id, so that keeping again updates the record instead of adding one; a new result gets a
    // new id.
    std::optional<QString> record(const GrammarModel& grammar, const QString& draft, const QString& output,
                                  const CaptureSource& source);

    const QString& key() const { return m_key; }
    const std::optional<QString>& json() const { return m_json; }

private:
    QString m_key;
    std::optional<QString> m_json;
    QString m_resultKey; // the result m_id belongs to
    QString m_id;
};

} // namespace vantrop
