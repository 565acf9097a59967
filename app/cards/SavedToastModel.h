// The saved toast of one library entry: where it was filed, and the picker and suggestion that change that.
#pragma once

#include "app/cards/CategoryHost.h"
#include "app/cards/SavedToastPanel.h"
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
    // The panel's title, note, error and primary button.
    Q_PROPERTY(vantrop::SavedToastPanel* panel READ panel CONSTANT FINAL)
    Q_PROPERTY(QVariantList choices READ choiceItems NOTIFY choicesChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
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
    SavedToastPanel* panel() const { return m_panel; }
    const QList<SavedToastChoice>& choices() const { return m_choices; }
    QVariantList choiceItems() const;
    bool busy() const { return m_busy; }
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
    void choicesChanged();
    void busyChanged();
    void canConfirmChanged();

private:
    // A text of the toast, built again in the interface language after each change of it.
    using Words = SavedToastPanel::Words;

    void enter(Mode mode, Words title, Words note);
    void showError(std::exception_ptr error);
    void changed();
    void retell(); // every text again, in the interface language

    void setCategories(QList<CategoryRef> categories);
    void setMessage(Words message);
    void setMode(Mode mode);
    void setChoices(QList<SavedToastChoice> choices);
    void setBusy(bool busy);
    void setSuggestFailed(bool failed);
    void setPickerState(bool loaded, bool failed);
    void updateCanConfirm();

    const QUuid m_entryId;
    CategoryHost& m_host;
    QList<CategoryRef> m_categories;
    Words m_messageWords;
    QString m_message;
    Mode m_mode = Mode::Line;
    QList<SavedToastChoice> m_choices;
    bool m_busy = false;
    bool m_suggestFailed = false;
    bool m_pickerLoaded = false; // the picker holds the user's list (Done may send it)
    bool m_pickerFailed = false; // the picker's list could not be loaded (the primary button retries)
    bool m_canConfirm = false;
    SavedToastPanel* m_panel;
    Hooks m_hooks;
};

} // namespace vantrop
