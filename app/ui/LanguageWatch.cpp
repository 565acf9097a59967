/*
 * Keeps a main-thread copy of the localiser's language. The constructor takes the first value and
 * subscribes; each notification leads to reread(), which emits only when the stored value differs.
 */
#include "app/ui/LanguageWatch.h"

#include "core/foundation/Async.h"
#include "core/foundation/L.h"

#include <QJSEngine>
#include <QPointer>

namespace vantrop {

LanguageWatch::LanguageWatch() : m_language(L::language())
{
    QPointer<LanguageWatch> self(this);
    m_observer = NotificationCenter::defaultCenter().addObserver(L::languageDidChange, NotificationCenter::Queue::main,
                                                                 [self](const Notification&) {
                                                                     // The observer is not removed here, so the guarded
                                                                     // pointer stands between it and a deleted object.
                                                                     if (self)
                                                                         self->reread();
                                                                 });
}

LanguageWatch& LanguageWatch::shared()
{
    static LanguageWatch* instance = new LanguageWatch; // lives as long as the process
    return *instance;
}

LanguageWatch* LanguageWatch::create(QQmlEngine*, QJSEngine*)
{
    LanguageWatch* instance = &shared();
    // Otherwise an engine could take the object from create() as its own and delete it under the
    // others.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void LanguageWatch::reread()
{
    Q_ASSERT(isMainThread());
    const QString language = L::language();
    if (language == m_language)
        return;
    // Stored before the signal, so handlers that call language() get the new value.
    m_language = language;
    Q_EMIT languageChanged();
}

} // namespace vantrop
