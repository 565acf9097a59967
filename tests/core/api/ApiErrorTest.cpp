/*
 * Checks the error types' text, equality and classification, and that each is caught as its own
 * type. Language is process-wide state read through L, so the tests that need other texts switch
 * it with a scoped guard and compare results from before and after the switch. Expected
 * translations are looked up through L at the moment of comparison, while literal messages are
 * compared directly.
 */
#include "core/api/ApiError.h"
#include "core/foundation/L.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

// Switches the process interface language to the pseudo-locale, whose texts differ visibly from English.
class PseudoLanguage {
public:
    PseudoLanguage()
    {
        L::setAllowPseudo(true);
        L::setLanguage(L::pseudoTag);
    }
    // Steps back in reverse order, so the pseudo-locale is not current when it is disallowed. The
    // language returns to English, not to a remembered value, so a nested guard would end the
    // outer one's effect early.
    ~PseudoLanguage()
    {
        L::setLanguage(L::englishTag);
        L::setAllowPseudo(false);
    }
};

JSONObject args(double count)
{
    JSONObject object;
    object.setValue(JSONValue(count), QStringLiteral("count"));
    return object;
}

} // namespace

TEST(ApiError, DescribesStatusAndCode)
{
    const ApiError withCode(QStringLiteral("Not signed in"), 401, QStringLiteral("UNAUTHORIZED"));
    EXPECT_EQ(withCode.description(), QStringLiteral("ApiError(401, UNAUTHORIZED)"));
    EXPECT_EQ(withCode.localizedDescription(), QStringLiteral("Not signed in"));
    EXPECT_STREQ(withCode.what(), "Not signed in");

    // With no code given, the description drops the comma as well and keeps just the status.
    const ApiError withoutCode(QStringLiteral("Server trouble"), 500);
    EXPECT_EQ(withoutCode.description(), QStringLiteral("ApiError(500)"));
}

TEST(ApiError, EqualOnlyWhenAllFourFieldsAre)
{
    const QString message = QStringLiteral("Limit reached");
    const QString code = QStringLiteral("FOLLOWUP_LIMIT");
    // Each unequal case below changes a single field of this base, so a comparison that skipped
    // that field would fail here.
    const ApiError base(message, 429, code, args(5));
    EXPECT_EQ(base, ApiError(message, 429, code, args(5)));
    EXPECT_FALSE(base == ApiError(message, 429, code, args(6)));
    EXPECT_FALSE(base == ApiError(message, 429, std::nullopt, args(5)));
    EXPECT_FALSE(base == ApiError(message, 400, code, args(5)));
    EXPECT_FALSE(base == ApiError(QStringLiteral("Other"), 429, code, args(5)));
}

TEST(ApiError, PermanentForClientErrorsExceptTooManyRequests)
{
    for (int status : {400, 401, 403, 404, 409, 499}) {
        SCOPED_TRACE(status);
        EXPECT_TRUE(ApiError(QString(), status).isPermanent());
    }
    // 399 and 500 sit just outside the 400 to 499 range, 429 is the exception inside it, and 0 is
    // the status of a network error.
    for (int status : {429, 399, 500, 503, 200, 0}) {
        SCOPED_TRACE(status);
        EXPECT_FALSE(ApiError(QString(), status).isPermanent());
    }
}

TEST(ApiError, NetworkErrorHasNoReplyAndFollowsTheInterfaceLanguage)
{
    const ApiError english = ApiError::network();
    EXPECT_EQ(english.status(), 0);
    EXPECT_EQ(english.code(), QStringLiteral("NETWORK"));
    EXPECT_TRUE(english.args().isEmpty());
    EXPECT_EQ(english.message(), L::errorText(QStringLiteral("NETWORK")));
    // Guards against a lookup that yields empty text, which would satisfy the equality above.
    EXPECT_FALSE(english.message().isEmpty());

    PseudoLanguage pseudo;
    const ApiError pseudoError = ApiError::network();
    // The first error was built before the switch and must keep its English text; a message looked
    // up on each call would make both sides equal.
    EXPECT_NE(pseudoError.message(), english.message());
    EXPECT_EQ(pseudoError.message(), L::errorText(QStringLiteral("NETWORK")));
}

TEST(NeedLoginError, DescribesItselfInTheCurrentLanguageAndIsAlwaysEqual)
{
    const NeedLoginError error;
    const QString english = error.localizedDescription();
    EXPECT_EQ(english, L::text(QStringLiteral("app.needLogin")));
    EXPECT_STREQ(error.what(), english.toUtf8().constData());
    {
        // The same object is read again after the switch, so its text must follow the current
        // language and not be fixed at construction.
        PseudoLanguage pseudo;
        EXPECT_NE(error.localizedDescription(), english);
        EXPECT_STREQ(error.what(), L::text(QStringLiteral("app.needLogin")).toUtf8().constData());
    }
    EXPECT_EQ(NeedLoginError(), NeedLoginError());
}

TEST(CoreError, DescribesItselfByItsTextAndComparesCaseAndText)
{
    const QString text = QStringLiteral("Invalid request path");
    const CoreError argument = CoreError::invalidArgument(text);
    EXPECT_EQ(argument.localizedDescription(), text);
    EXPECT_STREQ(argument.what(), "Invalid request path");
    EXPECT_EQ(argument.kind(), CoreError::Kind::invalidArgument);
    EXPECT_EQ(argument, CoreError::invalidArgument(text));
    // Same text but a different kind, so equality can't rest on the text alone.
    EXPECT_FALSE(argument == CoreError::invalidFormat(text));
    EXPECT_FALSE(argument == CoreError::invalidArgument(QStringLiteral("Other")));
}

TEST(ErrorTypes, AreDistinctExceptionTypes)
{
    // Returns the label of the first handler that matches, or "none" if nothing is thrown. If
    // CoreError derived from ApiError, for example, the last check would get "api". The
    // std::exception handler must stay last, or it would catch derived types first.
    auto kindOf = [](auto&& thrower) -> std::string {
        try {
            thrower();
        } catch (const ApiError&) {
            return "api";
        } catch (const NeedLoginError&) {
            return "login";
        } catch (const CoreError&) {
            return "core";
        } catch (const std::exception&) {
            return "other";
        }
        return "none";
    };
    EXPECT_EQ(kindOf([] { throw ApiError::network(); }), "api");
    EXPECT_EQ(kindOf([] { throw NeedLoginError(); }), "login");
    EXPECT_EQ(kindOf([] { throw CoreError::missingField(QStringLiteral("accessToken")); }), "core");
}
