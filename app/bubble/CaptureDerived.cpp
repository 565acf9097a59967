#include "app/bubble/CaptureDerived.h"

#include "app/bubble/CaptureViewModel.h"

#include "core/foundation/L.h"
#include "core/language/NativeText.h"

namespace vantrop {

namespace {
QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}
} // namespace

CaptureDerived::CaptureDerived(const CaptureViewModel& model, QObject* parent) : QObject(parent), m_model(model) {}

bool CaptureDerived::isNativeInput() const
{
    const QString& text = m_model.normalizedText();
    return !text.isEmpty() && NativeText::looksNative(text, CaptureViewModel::nativeLanguageProvider()());
}

bool CaptureDerived::showsSourceActions() const
{
    const BubbleState state = m_model.state();
    return !m_model.normalizedText().isEmpty() && state != BubbleState::Input && state != BubbleState::Notice;
}

bool CaptureDerived::showsResultActions() const
{
    const BubbleState state = m_model.state();
    return !m_model.normalizedText().isEmpty() &&
           (state == BubbleState::Translating || state == BubbleState::Translated || state == BubbleState::Failed);
}

bool CaptureDerived::canSave() const
{
    return m_model.saving()->keepsLibrary() && m_model.state() == BubbleState::Translated &&
           (m_model.answer()->isExpress() || !isNativeInput());
}

bool CaptureDerived::saveEnabled() const
{
    return canSave() && m_model.saving()->signedIn() &&
           m_model.normalizedText().size() <= CaptureViewModel::saveLimit && !m_model.saving()->isSaving();
}

QString CaptureDerived::saveTip() const
{
    if (!m_model.saving()->signedIn()) {
        return localized("app.needLogin");
    }
    return localized(m_model.normalizedText().size() <= CaptureViewModel::saveLimit ? "bubble.save.tip"
                                                                                    : "bubble.save.tooLong");
}

bool CaptureDerived::canCopyEnglish() const
{
    return m_model.state() == BubbleState::Translated && !m_model.answer()->isExpress() && isNativeInput();
}

bool CaptureDerived::quickSaveEnabled() const
{
    return showsResultActions() && m_model.saving()->signedIn() &&
           m_model.normalizedText().size() <= CaptureViewModel::quickSaveLimit && !m_model.saving()->isSaving();
}

QString CaptureDerived::quickSaveTip() const
{
    if (!m_model.saving()->signedIn()) {
        return localized("app.needLogin");
    }
    return localized(m_model.normalizedText().size() <= CaptureViewModel::quickSaveLimit ? "bubble.quickSave.tip"
                                                                                         : "bubble.quickSave.tooLong");
}

bool CaptureDerived::showsTruncated() const
{
    return m_model.state() == BubbleState::Translated && m_model.answer()->clippedLength().has_value();
}

QString CaptureDerived::truncatedNote() const
{
    const std::optional<qsizetype> clipped = m_model.answer()->clippedLength();
    if (!clipped) {
        return {};
    }
    return localized("bubble.truncated", {{QStringLiteral("count"), QString::number(*clipped)}});
}

} // namespace vantrop
