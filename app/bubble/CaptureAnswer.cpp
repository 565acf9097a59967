#include "app/bubble/CaptureAnswer.h"

#include "app/bubble/CaptureDerived.h"

namespace vantrop {

CaptureAnswer::CaptureAnswer(CaptureDerived* derived, QObject* parent) : QObject(parent), m_derived(derived) {}

void CaptureAnswer::setTranslation(std::optional<QString> translation)
{
    if (m_translation != translation) {
        m_translation = std::move(translation);
        Q_EMIT translationChanged();
    }
}

void CaptureAnswer::setError(std::optional<QString> error)
{
    if (m_error != error) {
        m_error = std::move(error);
        Q_EMIT errorChanged();
    }
}

void CaptureAnswer::setClippedLength(std::optional<qsizetype> length)
{
    if (m_clippedLength != length) {
        m_clippedLength = length;
        Q_EMIT clippedLengthChanged();
        Q_EMIT m_derived->derivedChanged();
    }
}

void CaptureAnswer::setExpress(bool express)
{
    if (m_isExpress != express) {
        m_isExpress = express;
        Q_EMIT isExpressChanged();
        Q_EMIT m_derived->derivedChanged();
    }
}

void CaptureAnswer::setShowToGrammar(bool show)
{
    if (m_showToGrammar != show) {
        m_showToGrammar = show;
        Q_EMIT showToGrammarChanged();
    }
}

} // namespace vantrop
