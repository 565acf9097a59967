// The saved toast of one library entry: where it was filed, and the picker and suggestion that change that.
#pragma once

#include "app/cards/CategoryHost.h"
#include "core/library/Categories.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace vantrop {

// One row of the picker or of the suggestion.
struct SavedToastChoice {
    Q_GADGET
    QML_VALUE_TYPE(savedToastChoice)
    Q_PROPERTY(QString id READ idText FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(QString path MEMBER path FINAL)
    Q_PROPERTY(int indent MEMBER indent FINAL)
    Q_PROPERTY(bool ticked MEMBER ticked FINAL)
public:
    QUuid id; // the category's
    QString label;
    QString path; // the tooltip and accessible name
    int indent = 0;
    bool ticked = false;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    bool operator==(const SavedToastChoice&) const = default;
};

// Main thread only; bound to one entry for its whole life. One request runs at a time (busy); a picker or
// suggestion result is applied only while the toast is still in the mode it was asked for. The host must outlive
// the model.
class SavedToastModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the saved toast")
    Q_PROPERTY(bool hasCategories READ hasCategories NOTIFY categoriesChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged FINAL)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY panelTitleChanged FINAL)
    Q_PROPERTY(bool hasPanelNote READ hasPanelNote NOTIFY panelNoteChanged FINAL)
    Q_PROPERTY(QString panelNote READ panelNoteText NOTIFY panelNoteChanged FINAL)
    Q_PROPERTY(QVariantList choices READ choiceItems NOTIFY choicesChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY primaryTitleChanged FINAL)
    Q_PROPERTY(bool showsPrimary READ showsPrimary NOTIFY showsPrimaryChanged FINAL)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY canConfirmChanged FINAL)
public:
    enum class Mode { Line, Picker, Suggest };
    Q_ENUM(Mode)

    // What the toast's window installs: onChange after every change that can alter the toast's size; onLeave when
    // the toast should go at once; onModeChange when the mode became a different one.
    struct Hooks {
        std::function<void()> onChange;
        std::function<void()> onLeave;
        std::function<void(Mode)> onModeChange;
    };

    SavedToastModel(const SavedEntry& entry, CategoryHost& host, QObject* parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    const QUuid& entryId() const { return m_entryId; }
    const QList<CategoryRef>& categories() const { return m_categories; }
    bool hasCategories() const { return !m_categories.isEmpty(); }
    const QString& message() const { return m_message; }
    Mode mode() const { return m_mode; }
    const QString& panelTitle() const { return m_panelTitle; }
    const std::optional<QString>& panelNote() const { return m_panelNote; }
    bool hasPanelNote() const { return m_panelNote.has_value(); }
    QString panelNoteText() const { return m_panelNote.value_or(QString()); }
    const QList<SavedToastChoice>& choices() const { return m_choices; }
    QVariantList choiceItems() const;
    const std::optional<QString>& error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    bool busy() const { return m_busy; }
    const QString& primaryTitle() const { return m_primaryTitle; }
    bool showsPrimary() const { return m_showsPrimary; }
    bool suggestFailed() const { return m_suggestFailed; }
    // Whether the primary button does something: never while busy or in line mode; in the picker once the list has
    // arrived (after a failed load it retries the load); in the suggestion after a failure (it retries) or with a
    // ticked choice.
    bool canConfirm() const;

    // The operations behind the buttons; each returns when its request has been answered.
    QCoro::Task<> loadPicker();
    QCoro::Task<> askSuggestion();
    QCoro::Task<> assign();

    // ---- gestures ----
    Q_INVOKABLE void openPicker();
    Q_INVOKABLE void suggest();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void toggle(const QString& choiceId);
    Q_INVOKABLE void backToLine();

Q_SIGNALS:
    void categoriesChanged();
    void messageChanged();
    void modeChanged();
    void panelTitleChanged();
    void panelNoteChanged();
    void choicesChanged();
    void errorChanged();
    void busyChanged();
    void primaryTitleChanged();
    void showsPrimaryChanged();
    void canConfirmChanged();

private:
    // A text of the toast, built again in the interface language after each change of it.
    using Words = std::function<QString()>;

    void enter(Mode mode, Words title, Words note);
    void showError(std::exception_ptr error);
    void changed();
    void retell(); // every text again, in the interface language

    void setCategories(QList<CategoryRef> categories);
    void setMessage(Words message);
    void setMode(Mode mode);
    void setPanelTitle(Words title);
    void setPanelNote(Words note); // empty: none
    void setChoices(QList<SavedToastChoice> choices);
    void setError(Words error); // empty: none
    void setBusy(bool busy);
    void setPrimaryTitle(Words title);
    void setShowsPrimary(bool shows);
    void setSuggestFailed(bool failed);
    void setPickerState(bool loaded, bool failed);
    void updateCanConfirm();

    const QUuid m_entryId;
    CategoryHost& m_host;
    QList<CategoryRef> m_categories;
    Words m_messageWords;
    QString m_message;
    Mode m_mode = Mode::Line;
    Words m_panelTitleWords;
    QString m_panelTitle;
    Words m_panelNoteWords;
    std::optional<QString> m_panelNote;
    QList<SavedToastChoice> m_choices;
    Words m_errorWords;
    std::optional<QString> m_error;
    bool m_busy = false;
    Words m_primaryTitleWords;
    QString m_primaryTitle;
    bool m_showsPrimary = true;
    bool m_suggestFailed = false;
    bool m_pickerLoaded = false; // the picker holds the user's list (Done may send it)
    bool m_pickerFailed = false; // the picker's list could not be loaded (the primary button retries)
    bool m_canConfirm = false;
    Hooks m_hooks;
};

} // namespace vantrop
