/*
 * Turns the stored exception of a failed save into a login text, an offline text or a general one.
 * Both outcome types go through the same classification, so needsLogin() and the message agree on
 * what counts as a missing session. The texts for a success are chosen from the outcome's own
 * flags, without looking at the exception.
 */
#include "app/write/KeepOutcome.h"
#include "app/write/SentenceSaveOutcome.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"

namespace vantrop {

namespace {

enum class Failure { needLogin, offline, other };

Failure classify(const std::exception_ptr& error)
{
    // An exception_ptr can only be inspected by rethrowing it; a null one skips the throw and,
    // like an unknown type, ends as other.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const NeedLoginError&) {
        return Failure::needLogin;
    } catch (const ApiError& api) {
        return api.code() == QLatin1String("NETWORK") ? Failure::offline : Failure::other;
    } catch (...) {
    }
    return Failure::other;
}

QString failureText(const std::exception_ptr& error, const char* offlineKey, const char* otherKey)
{
    switch (classify(error)) {
    case Failure::needLogin:
        return L::text(QStringLiteral("app.needLogin"));
    case Failure::offline:
        return L::text(QString::fromLatin1(offlineKey));
    case Failure::other:
        break;
    }
    return L::text(QString::fromLatin1(otherKey));
}

} // namespace

bool KeepOutcome::needsLogin() const
{
    return kind == Kind::failed && classify(error) == Failure::needLogin;
}

bool SentenceSaveOutcome::needsLogin() const
{
    return kind == Kind::failed && classify(error) == Failure::needLogin;
}

std::optional<QString> KeepOutcome::message() const
{
    switch (kind) {
    case Kind::kept:
        return hint ? std::optional(L::text(QStringLiteral("check.keep.hint"))) : std::nullopt;
    case Kind::partly:
        // A partly kept outcome gets the general failure text without being classified, and its
        // needsLogin() is false as well.
        return L::text(QStringLiteral("check.keep.failed"));
    case Kind::failed:
        break;
    }
    return failureText(error, "check.keep.offline", "check.keep.failed");
}

std::optional<QString> sentenceSaveMessage(const SentenceSaveOutcome& outcome)
{
    if (outcome.kind == SentenceSaveOutcome::Kind::saved)
        return outcome.firstHint ? std::optional(L::text(QStringLiteral("grammar.sentence.firstHint"))) : std::nullopt;
    return failureText(outcome.error, "grammar.sentence.error.offline", "grammar.sentence.error.other");
}

} // namespace vantrop
