/*
 * Gives QML the localiser's texts and tells it when the language changes. Lookups go straight to
 * L; m_language is only compared and published, and is written on the main thread through a queued
 * call.
 */
#include "app/ui/LocalizedTexts.h"

#include "core/foundation/L.h"

#include <QJSEngine>
#include <QMetaObject>
#include <QPointer>

#include <cmath>

namespace vantrop {

namespace {

QString argumentText(const QVariant& value)
{
    // A whole double such as 3.0 becomes "3"; 2.5 falls through to the variant's own text.
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // The finite check and the bound come before the cast, because converting a double outside
        // qint64's range is undefined.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return value.toString();
}

} // namespace

LocalizedTexts::LocalizedTexts() : m_language(L::language())
{
    QPointer<LocalizedTexts> self(this);
    // The change may be announced on any thread; the property changes on the main thread.
    m_subscription = L::changes().subscribe([self](const QString& language) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, language] {
                // Checked when the queued call runs: a repeated announcement of the same language
                // emits nothing.
                if (!self || self->m_language == language)
                    return;
                self->m_language = language;
                Q_EMIT self->languageChanged();
            },
            Qt::QueuedConnection);
    });
}

LocalizedTexts::~LocalizedTexts()
{
    L::changes().unsubscribe(m_subscription);
}

LocalizedTexts* LocalizedTexts::create(QQmlEngine*, QJSEngine*)
{
    static LocalizedTexts* instance = new LocalizedTexts; // shared by every engine, never owned by one
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString LocalizedTexts::text(const QString& key, const QVariantMap& args) const
{
    L::Args filled;
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        filled.insert(it.key(), argumentText(it.value()));
    return L::text(key, filled);
}

QString LocalizedTexts::errorText(const QString& code) const
{
    // An empty code becomes nullopt, not an empty code to look up.
    return L::errorText(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

} // namespace vantrop
