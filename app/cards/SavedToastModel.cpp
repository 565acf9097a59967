/*
 * Holds the toast's state as a small machine of three modes, with coroutines that ask the host for
 * categories or suggestions and store the answer. Each request sets busy, waits, checks that the
 * model still exists, and then goes on to update rows, texts and mode. Changes pass through
 * setters that emit a signal only on a real difference and recompute whether the primary button
 * works, while changed() and the mode hook tell the window to resize or to adjust its hold. Texts
 * are kept as functions, so a language change can rebuild them.
 */
#include "app/cards/SavedToastModel.h"

#include "app/ui/LanguageWatch.h"

#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace vantrop {

namespace {

// The text of a pack's key, read anew each time.
std::function<QString()> said(QString key)
{
    return [key = std::move(key)] { return L::text(key); };
}

// The server's own message, else the pack's text for the failure.
std::function<QString()> failureWords(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is found. An ApiError without a message
    // leaves its handler and ends at the general text below. A server message is returned as it
    // came, whatever the interface language; the pack's text is looked up at each call.
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        if (!apiError.message().isEmpty())
            return [message = apiError.message()] { return message; };
    } catch (const NeedLoginError&) {
        return [] { return NeedLoginError().localizedDescription(); };
    } catch (...) {
    }
    return said(QStringLiteral("error.unknown"));
}

QList<QUuid> idsOf(const QList<CategoryRef>& refs)
{
    QList<QUuid> ids;
    ids.reserve(refs.size());
    for (const CategoryRef& ref : refs)
        ids.append(ref.id);
    return ids;
}

} // namespace

SavedToastModel::SavedToastModel(const SavedEntry& entry, CategoryHost& host, QObject* parent)
    : QObject(parent), m_entryId(entry.id), m_host(host), m_categories(entry.categories),
      m_panel(new SavedToastPanel(this))
{
    // The function owns a copy of the entry's categories, so the sentence can be rebuilt later
    // without the entry.
    setMessage([refs = entry.categories] { return Categories::savedToastText(refs); });
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &SavedToastModel::retell);
}

QVariantList SavedToastModel::choiceItems() const
{
    QVariantList items;
    items.reserve(m_choices.size());
    for (const SavedToastChoice& choice : m_choices)
        items.append(QVariant::fromValue(choice));
    return items;
}

bool SavedToastModel::canConfirm() const
{
    if (m_busy)
        return false;
    switch (m_mode) {
    case Mode::Line:
        return false;
    case Mode::Picker:
        return m_pickerLoaded || m_pickerFailed;
    case Mode::Suggest:
        return m_suggestFailed ||
               std::any_of(m_choices.cbegin(), m_choices.cend(), [](const SavedToastChoice& c) { return c.ticked; });
    }
    return false;
}

QCoro::Task<> SavedToastModel::loadPicker()
{
    if (m_busy)
        co_return;
    // The model may be destroyed while the coroutine waits. After each co_await, self is tested
    // before a member is touched.
    QPointer<SavedToastModel> self(this);
    // The panel opens with its loading note before the request starts, so the user sees the picker
    // at once.
    enter(Mode::Picker, said(QStringLiteral("categories.picker.title")), said(QStringLiteral("common.loading")));
    m_panel->setPrimaryTitle(said(QStringLiteral("categories.picker.done")));
    setBusy(true);
    QList<CategoryRow> rows;
    try {
        rows = co_await m_host.categoryRows(true);
    } catch (...) {
        if (!self)
            co_return;
        setBusy(false);
        if (m_mode == Mode::Picker) {
            // Done would send an empty list and erase the entry's categories: the button retries the load instead.
            setPickerState(false, true);
            m_panel->setPrimaryTitle(said(QStringLiteral("common.retry")));
        }
        showError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    // backToLine() is possible while the request runs; the late rows are then dropped instead of
    // filling a closed picker.
    if (m_mode != Mode::Picker)
        co_return;
    m_panel->setPanelNote({});
    changed();
    const QList<QUuid> ids = idsOf(m_categories);
    QList<SavedToastChoice> choices;
    choices.reserve(rows.size());
    // Depths 0 and 1 both get indent 0, and depth 3 gets 2. Rows of the entry's present categories
    // start ticked, so confirming without a change keeps them.
    for (const CategoryRow& row : rows)
        choices.append({row.id, row.name, row.path, std::max(0, row.depth - 1), ids.contains(row.id)});
    setChoices(std::move(choices));
    // Set only after the rows are in place: from here on canConfirm() lets the ticked rows be sent
    // as the entry's full list.
    setPickerState(true, false);
    changed();
}

QCoro::Task<> SavedToastModel::askSuggestion()
{
    if (m_busy)
        co_return;
    QPointer<SavedToastModel> self(this);
    enter(Mode::Suggest, said(QStringLiteral("categories.ai.title")), said(QStringLiteral("categories.ai.thinking")));
    m_panel->setPrimaryTitle(said(QStringLiteral("categories.ai.put")));
    // enter() has just made the button visible; it stays hidden until there are candidates to put
    // the entry into, or a failure to retry.
    m_panel->setShowsPrimary(false);
    changed();
    // enter() does not reset this flag, so a retry has to clear the previous failure itself.
    setSuggestFailed(false);
    setBusy(true);
    std::optional<CategorySuggestion> suggestion;
    QList<CategoryRow> rows;
    try {
        suggestion = co_await m_host.suggestCategory(m_entryId);
        // The second request goes through m_host, a member, so it is made only if the model
        // outlived the first.
        if (self)
            rows = co_await m_host.categoryRows(false);
    } catch (...) {
        if (!self)
            co_return;
        setBusy(false);
        setSuggestFailed(true);
        showError(std::current_exception());
        m_panel->setPrimaryTitle(said(QStringLiteral("common.retry")));
        m_panel->setShowsPrimary(true);
        changed();
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    if (m_mode != Mode::Suggest)
        co_return;
    QHash<QUuid, CategoryRow> byId;
    // When an id occurs twice, the first row wins.
    for (const CategoryRow& row : rows) {
        if (!byId.contains(row.id))
            byId.insert(row.id, row);
    }
    const QList<QUuid> known = byId.keys();
    const QList<QUuid> picked = Categories::pickCandidates(suggestion ? suggestion->candidates : QList<QUuid>(),
                                                           QSet<QUuid>(known.cbegin(), known.cend()));
    m_panel->setPanelNote(
        said(picked.isEmpty() ? QStringLiteral("categories.ai.noneFits") : QStringLiteral("categories.ai.pickHint")));
    changed();
    QList<SavedToastChoice> choices;
    for (const QUuid& id : picked) {
        // operator[] inserts an empty row for an id it does not hold, so this relies on
        // pickCandidates() returning only ids from the known set.
        const CategoryRow& row = byId[id];
        // Candidates stand outside the tree, so the full path is the label and the indent is 0.
        // None starts ticked, which keeps the button inactive until the user picks one.
        choices.append({id, row.path, row.path, 0, false});
    }
    setChoices(std::move(choices));
    changed();
    m_panel->setShowsPrimary(!picked.isEmpty());
    changed();
}

QCoro::Task<> SavedToastModel::assign()
{
    if (!canConfirm())
        co_return;
    // After a failure the primary button repeats the request that failed; nothing is assigned in
    // that call.
    if (m_mode == Mode::Suggest && m_suggestFailed) {
        co_await askSuggestion();
        co_return;
    }
    if (m_mode == Mode::Picker && m_pickerFailed) {
        co_await loadPicker();
        co_return;
    }
    QPointer<SavedToastModel> self(this);
    // The ticked ids and the mode are copied before the request, because backToLine() can clear
    // the rows and change the mode while it runs.
    QList<QUuid> chosen;
    for (const SavedToastChoice& choice : m_choices) {
        if (choice.ticked)
            chosen.append(choice.id);
    }
    const QList<QUuid> current = idsOf(m_categories);
    const Mode askedIn = m_mode;
    const bool suggested = askedIn == Mode::Suggest;
    // In the picker the ticked rows are the complete new list, so unticking all of them sends an
    // empty one. Ticked suggestions are merged with the present categories instead.
    const QList<QUuid> wanted = suggested ? Categories::mergeIds(current, chosen) : chosen;
    // Order does not count: with A and B present, ticking B and A sends nothing, while ticking A
    // alone differs in size and is sent.
    const bool unchanged =
        wanted.size() == current.size() &&
        std::all_of(wanted.cbegin(), wanted.cend(), [&](const QUuid& id) { return current.contains(id); });
    if (unchanged) {
        if (suggested) {
            backToLine();
        } else {
            setMode(Mode::Line);
            if (m_hooks.onLeave)
                m_hooks.onLeave();
        }
        co_return;
    }
    setBusy(true);
    QList<CategoryRef> refs;
    try {
        refs = co_await m_host.setEntryCategories(m_entryId, wanted,
                                                  suggested ? QStringLiteral("ai") : QStringLiteral("user"));
    } catch (...) {
        if (!self)
            co_return;
        setBusy(false);
        showError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    // The host's answer is stored, not the list that was asked for.
    setCategories(refs);
    changed();
    if (suggested) {
        // The message names what the suggestion added: with A present and B ticked, an answer of A
        // and B shows only B. If none of the ticked ids came back, the whole answer is named.
        QList<CategoryRef> shown;
        for (const CategoryRef& ref : refs) {
            if (chosen.contains(ref.id))
                shown.append(ref);
        }
        // The path is fixed at this moment; only the sentence around it follows the interface
        // language.
        setMessage([path = Categories::displayPath(shown.isEmpty() ? refs : shown)] {
            return L::text(QStringLiteral("categories.putInto"), {{QStringLiteral("path"), path}});
        });
        changed();
        backToLine();
    } else {
        // The mode change may start a new hold in the window; onLeave comes after it, so the
        // fade-out cancels that hold.
        setMode(Mode::Line);
        if (m_hooks.onLeave)
            m_hooks.onLeave();
    }
}

void SavedToastModel::openPicker()
{
    spawnOnMain(this, [this] { return loadPicker(); });
}

void SavedToastModel::suggest()
{
    spawnOnMain(this, [this] { return askSuggestion(); });
}

// A click during a running request has no effect, since assign() stops when canConfirm() is false.
void SavedToastModel::confirm()
{
    spawnOnMain(this, [this] { return assign(); });
}

void SavedToastModel::toggle(const QString& choiceId)
{
    const QUuid id(choiceId);
    const auto found =
        std::find_if(m_choices.cbegin(), m_choices.cend(), [&id](const SavedToastChoice& c) { return c.id == id; });
    // An id that matches no row, such as one from a list replaced meanwhile, is ignored.
    if (found == m_choices.cend())
        return;
    const qsizetype index = found - m_choices.cbegin();
    // The change is made on a copy: setChoices() compares with m_choices, and a row flipped in
    // place would look equal and emit nothing.
    QList<SavedToastChoice> choices = m_choices;
    choices[index].ticked = !choices[index].ticked;
    setChoices(std::move(choices));
    changed();
    m_panel->setError({});
    changed();
}

void SavedToastModel::backToLine()
{
    // A running request is not stopped and busy stays set until it answers; loadPicker() and
    // askSuggestion() then find another mode and drop their rows.
    setMode(Mode::Line);
    setChoices({});
    changed();
    m_panel->setError({});
    changed();
    m_panel->setPanelNote({});
    changed();
    setPickerState(false, false);
}

void SavedToastModel::enter(Mode mode, Words title, Words note)
{
    m_panel->setPanelTitle(std::move(title));
    m_panel->setPanelNote(std::move(note));
    changed();
    setChoices({});
    changed();
    m_panel->setError({});
    changed();
    m_panel->setShowsPrimary(true);
    changed();
    setPickerState(false, false);
    // The mode comes last, so the title, note and empty list are ready when modeChanged reaches
    // the view. A retry within the same mode emits no modeChanged but still clears the old rows
    // and error.
    setMode(mode);
}

void SavedToastModel::showError(std::exception_ptr error)
{
    m_panel->setError(failureWords(error));
    changed();
    // Without rows the note is the loading or thinking text, which no longer holds. When an
    // assignment fails the rows remain, and so does their hint.
    if (m_choices.isEmpty()) {
        m_panel->setPanelNote({});
        changed();
    }
}

void SavedToastModel::changed()
{
    if (m_hooks.onChange)
        m_hooks.onChange();
}

void SavedToastModel::setCategories(QList<CategoryRef> categories)
{
    if (m_categories == categories)
        return;
    m_categories = std::move(categories);
    Q_EMIT categoriesChanged();
}

void SavedToastModel::retell()
{
    // Passing the stored function by value makes a copy, and setMessage() calls it again, now in
    // the new language.
    setMessage(m_messageWords);
    m_panel->retell();
    changed();
}

void SavedToastModel::setMessage(Words message)
{
    // The function is stored even if its text equals the present one, because the two may differ
    // in another language.
    m_messageWords = std::move(message);
    QString text = m_messageWords ? m_messageWords() : QString();
    if (m_message == text)
        return;
    m_message = std::move(text);
    Q_EMIT messageChanged();
}

void SavedToastModel::setMode(Mode mode)
{
    const bool different = m_mode != mode;
    m_mode = mode;
    if (different) {
        Q_EMIT modeChanged();
        updateCanConfirm();
    }
    // Reported even when the mode stays the same, while onModeChange runs only on a real change,
    // so a retry does not disturb the window's hold.
    changed();
    if (different && m_hooks.onModeChange)
        m_hooks.onModeChange(mode);
}

void SavedToastModel::setChoices(QList<SavedToastChoice> choices)
{
    if (m_choices == choices)
        return;
    m_choices = std::move(choices);
    Q_EMIT choicesChanged();
    updateCanConfirm();
}

void SavedToastModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    updateCanConfirm();
}

void SavedToastModel::setSuggestFailed(bool failed)
{
    if (m_suggestFailed == failed)
        return;
    m_suggestFailed = failed;
    updateCanConfirm();
}

void SavedToastModel::setPickerState(bool loaded, bool failed)
{
    m_pickerLoaded = loaded;
    m_pickerFailed = failed;
    updateCanConfirm();
}

void SavedToastModel::updateCanConfirm()
{
    // The property is read from canConfirm() directly; m_canConfirm only remembers the last
    // announced value. Every setter of a field that canConfirm() reads has to end here, or the
    // button would keep its old state.
    const bool can = canConfirm();
    if (m_canConfirm == can)
        return;
    m_canConfirm = can;
    Q_EMIT canConfirmChanged();
}

} // namespace vantrop
