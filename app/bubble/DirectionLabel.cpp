#include "app/bubble/DirectionLabel.h"

#include "app/bubble/CaptureViewModel.h"
#include "core/foundation/L.h"
#include "core/language/InputLanguage.h"

namespace vantrop {

QString DirectionLabel::of(const QString& text, bool nativeInput)
{
    QString folded = text;
    folded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString trimmed = folded.trimmed();
    if (trimmed.isEmpty() || !nativeInput)
        return {};
    const QString name = InputLanguage::label(std::nullopt, trimmed, CaptureViewModel::nativeLanguageProvider()());
    return L::text(QStringLiteral("express.direction"), {{QStringLiteral("from"), name}});
}

} // namespace vantrop
