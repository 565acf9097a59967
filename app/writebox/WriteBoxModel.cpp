/*
 * Keeps the state of a writing box and tells its listeners what changed. Most setters go through
 * assign, which emits the property's own signal and then the general one; the constructor feeds
 * the children's signals into the same two levels. Whether the result is current, the script mix
 * and the badge are worked out on each read from the committed text and the children, so they have
 * no stored copy to keep in step.
 */
#include "app/writebox/WriteBoxModel.h"

#include "app/writebox/WriteBoxHints.h"
#include "core/foundation/L.h"
#include "core/writing/TextScript.h"

#include <QVariantMap>

#include <algorithm>

namespace vantrop {

namespace {

// The field is stored before either signal goes out, so a directly connected slot reads the new
// value, and setting the same value again from there ends at the comparison.
template <class T, class Signal> void assign(WriteBoxModel* model, T& field, T value, Signal signal)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(model->*signal)();
    Q_EMIT model->changed();
}

} // namespace

WriteBoxModel::WriteBoxModel(UserDefaults* defaults, QObject* parent)
    : QObject(parent), m_choices(new WriteBoxChoices(this)), m_check(new WriteResultModel(defaults, this)),
      m_saving(new WriteBoxSaving(this))
{
    connect(m_check, &WriteResultModel::changed, this, &WriteBoxModel::changed);
    connect(m_choices, &WriteBoxChoices::changed, this, &WriteBoxModel::changed);
    connect(m_saving, &WriteBoxSaving::changed, this, &WriteBoxModel::changed);
    // A result, the committed text and the mode are the three inputs of resultIsCurrent, so each
    // one announces it. The signal may also fire when the answer stays the same.
    connect(m_check, &WriteResultModel::resultChanged, this, &WriteBoxModel::currentChanged);
    connect(this, &WriteBoxModel::committedTextChanged, this, &WriteBoxModel::currentChanged);
    connect(m_choices, &WriteBoxChoices::modeChanged, this, &WriteBoxModel::currentChanged);
}

void WriteBoxModel::setText(const QString& text)
{
    assign(this, m_text, text, &WriteBoxModel::textChanged);
}

void WriteBoxModel::setCommittedText(const QString& text)
{
    assign(this, m_committedText, text, &WriteBoxModel::committedTextChanged);
}

void WriteBoxModel::setComposing(bool composing)
{
    assign(this, m_composing, composing, &WriteBoxModel::composingChanged);
}

void WriteBoxModel::setInputHeight(qreal height)
{
    // Clamping comes before the comparison: at 118, a measured 200 becomes 118 again and emits
    // nothing.
    assign(this, m_inputHeight, std::clamp(height, minInputHeight, maxInputHeight), &WriteBoxModel::inputHeightChanged);
}

void WriteBoxModel::setTarget(std::optional<QString> target)
{
    if (target && target->isEmpty())
        target.reset();
    assign(this, m_target, std::move(target), &WriteBoxModel::targetChanged);
}

void WriteBoxModel::setPhase(Phase phase, const QString& message)
{
    // Phase and message share one signal, so both are stored before it is emitted. A second
    // failure with another message still signals, although the phase stays Failed.
    const QString kept = phase == Failed ? message : QString();
    if (m_phase == phase && m_failMessage == kept)
        return;
    m_phase = phase;
    m_failMessage = kept;
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

void WriteBoxModel::setRequesting(bool requesting)
{
    assign(this, m_requesting, requesting, &WriteBoxModel::requestingChanged);
}

void WriteBoxModel::setPendingSubmit(bool pending)
{
    assign(this, m_pendingSubmit, pending, &WriteBoxModel::pendingSubmitChanged);
}

QString WriteBoxModel::trimmedText() const
{
    return m_committedText.trimmed();
}

bool WriteBoxModel::hasText() const
{
    return !trimmedText().isEmpty();
}

bool WriteBoxModel::resultIsCurrent() const
{
    // Trimming means that adding a space after the checked text keeps the result current.
    // Switching the mode away makes it stale, and switching back makes it current again without a
    // new check.
    return m_check->hasResult() && m_check->resultFor() == trimmedText() && m_check->resultMode() == m_choices->mode();
}

int WriteBoxModel::scriptMix() const
{
    return textScriptMix(m_committedText);
}

QString WriteBoxModel::languageBadgeText() const
{
    std::optional<QString> language;
    // The language is taken even from a result that is no longer current, so the badge does not
    // fall back to the default while the draft is being edited.
    if (m_check->hasResult())
        language = m_check->language();
    return languageBadge(scriptMix(), language).value_or(QString());
}

QVariantList WriteBoxModel::hintItems(const QString& hint) const
{
    return hintPieceItems(hint);
}

bool WriteBoxModel::putInput(const QString& text)
{
    // The model's own text is not touched here; it changes only when the input reports back
    // through the setters.
    if (m_inputs <= 0)
        return false;
    Q_EMIT inputPut(text);
    return true;
}

void WriteBoxModel::attachInput(bool attached)
{
    // A count, not a flag, so a new input may attach before the old one detaches: 1, 2, 1 still
    // leaves an input. Each attach needs exactly one matching detach.
    m_inputs += attached ? 1 : -1;
}

} // namespace vantrop
