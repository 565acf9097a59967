#include "app/bubble/CaptureHeader.h"

#include "app/ui/LanguageWatch.h"

#include "core/foundation/Assign.h"
#include "core/foundation/L.h"

namespace vantrop {

namespace {

QString localized(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

QString sourceLabel(const CaptureSource& source)
{
    const SourceLabel label = source.label();
    switch (label.kind) {
    case SourceLabel::Kind::name:
        return label.name;
    case SourceLabel::Kind::screen:
        if (label.app && !label.app->isEmpty()) {
            return localized("source.screenApp", {{QStringLiteral("app"), *label.app}});
        }
        return localized("source.screen");
    case SourceLabel::Kind::manual:
        return localized("source.manual");
    case SourceLabel::Kind::recent:
        return localized("source.recent");
    case SourceLabel::Kind::clipboard:
        break;
    }
    return localized("source.clipboard");
}

} // namespace

CaptureHeader::CaptureHeader(const CaptureRequest& request, QObject* parent)
    : QObject(parent), m_source(request.source), m_notice(request.notice), m_canRetake(request.canRetake),
      m_opensSystemSettings(request.opensSystemSettings)
{
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &CaptureHeader::sourceChanged);
}

void CaptureHeader::apply(const CaptureRequest& request)
{
    setSource(request.source);
    if (assign(m_notice, request.notice)) {
        Q_EMIT noticeChanged();
    }
    if (assign(m_canRetake, request.canRetake)) {
        Q_EMIT canRetakeChanged();
    }
    if (assign(m_opensSystemSettings, request.opensSystemSettings)) {
        Q_EMIT opensSystemSettingsChanged();
    }
}

void CaptureHeader::setSource(const CaptureSource& source)
{
    if (assign(m_source, source)) {
        Q_EMIT sourceChanged();
    }
}

QString CaptureHeader::sourceLine() const
{
    return localized("source.label", {{QStringLiteral("source"), sourceLabel(m_source)}});
}

QString CaptureHeader::sourceLabelText() const
{
    return sourceLabel(m_source);
}

} // namespace vantrop
