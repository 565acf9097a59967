/*
 * Builds the small language label of a capture text by folding and trimming the text, choosing a
 * language name for it and putting that name into a localized string. The functions keep no state.
 * An empty string means there is no label to show, and both entry points return it early for blank
 * text.
 */
#include "app/bubble/DirectionLabel.h"

#include "app/bubble/CaptureViewModel.h"
#include "core/foundation/L.h"
#include "core/language/InputLanguage.h"
#include "core/language/NativeText.h"

namespace vantrop {

namespace {

// The text with its CR-LF pairs folded and its ends trimmed.
QString folded(const QString& text)
{
    QString unified = text;
    // With this, "a\r\nb" becomes "a\nb"; a lone "\r" inside the text stays.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return unified.trimmed();
}

QString direction(const QString& name)
{
    return L::text(QStringLiteral("express.direction"), {{QStringLiteral("from"), name}});
}

} // namespace

QString DirectionLabel::of(const QString& text, bool nativeInput)
{
    const QString trimmed = folded(text);
    if (trimmed.isEmpty() || !nativeInput)
        return {};
    return direction(InputLanguage::label(std::nullopt, trimmed, CaptureViewModel::nativeLanguageProvider()()));
}

QString DirectionLabel::ofGrammar(const QString& text, bool hasResult, bool resultEnglish,
                                  const QString& resultLanguage)
{
    const QString trimmed = folded(text);
    if (trimmed.isEmpty())
        return {};
    const std::optional<QString> native = CaptureViewModel::nativeLanguageProvider()();
    if (hasResult) {
        if (resultEnglish)
            return {};
        // The finished check's language goes in as the first argument; the other calls pass none
        // there and leave the text and native language to decide.
        return direction(InputLanguage::label(resultLanguage, trimmed, native));
    }
    if (!NativeText::looksNative(trimmed, native))
        return {};
    return direction(InputLanguage::label(std::nullopt, trimmed, native));
}

} // namespace vantrop
