// The bubble's translate tab: the translation and express requests, the edit debounce and the express card's saves.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace vantrop {

class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;

// Made by the window with its model; lives as long as the window. After the window closes every late answer is
// dropped.
class TranslateTab : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds editDebounce{600};

    explicit TranslateTab(CaptureWindowController& window);

    // Translates the normalised text (or asks for phrasings of a short native-language text); a later request
    // drops the answer of an earlier one.
    void translate();
    // The user edited the text: a native-language text waits for the user; another is translated 0.6 s after the
    // last edit.
    void textEdited();
    // Clears the express card and the express flags.
    void resetExpress();
    // Saves one further phrasing or key term of the express card, by its id (once).
    void saveExpressLine(const QUuid& id);
    // Saves the express card's best phrasing (once).
    void saveExpressBest();
    // Saves a term through the host; on success runs `done` and confirms the save ("snack.queued" or
    // "snack.savedTerm"), on failure shows "snack.saveFailed".
    void saveTerm(const QString& text, std::optional<QString> translation, std::optional<QString> type,
                  std::function<void()> done);
    // The text the shown translation was made from; empty when none or when the model holds another text now.
    const QString& translatedText() const { return m_translatedText; }
    void setTranslatedText(QString text) { m_translatedText = std::move(text); }
    // Pending edits are dropped: an edit's translation that still waits is not sent.
    void dropPendingEdit() { ++m_debounceSeq; }

private:
    static QCoro::Task<> runTranslation(QPointer<TranslateTab> self, QString text, bool toEnglish, quint64 seq);
    static QCoro::Task<> runExpress(QPointer<TranslateTab> self, QString text, quint64 seq);
    static QCoro::Task<> runSaveTerm(QPointer<TranslateTab> self, CaptureHost* host, QString text,
                                     std::optional<QString> translation, std::optional<QString> type,
                                     std::function<void()> done, QRectF frame);
    void translationFailed(std::exception_ptr error);

    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
    quint64 m_requestSeq = 0;
    QString m_translatedText;
    quint64 m_debounceSeq = 0; // advanced by every schedule and cancel; a pending debounce of an older one is dropped
};

} // namespace vantrop
