/*
 * Checks the rules behind the sign-in and account deletion forms: whether typed addresses and
 * codes can be used, which text an error turns into, and where the legal links point. The error
 * tests build exceptions by hand and compare the result with translated texts looked up by key, so
 * they hold in any language. For errors the order of the rules matters as much as the rules, since
 * one error can match several of them; signing in and deleting an account use separate tables.
 */
#include "core/account/SignInRules.h"

#include "core/api/ApiError.h"
#include "core/api/HTTPTransport.h"
#include "core/foundation/BuildConfig.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace vantrop {
namespace {

QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

QString errorText(const char* code)
{
    return L::errorText(QString::fromLatin1(code));
}

// The default message stands in for what a server would say, so a row that expects a translated
// text also proves that the server's words were not shown.
ApiError apiError(int status, std::optional<QString> code, QString message = QStringLiteral("server text"))
{
    return ApiError(std::move(message), status, std::move(code));
}

TEST(SignInRules, EmailPlausibility)
{
    struct Case {
        const char* typed;
        bool plausible;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a@b.c", true},
             {"  a@b.c\t", true},
             {"@a@b.c", true},
             {"a@.c", false},
             {"a@b.", false},
             {"@b.c", false},
             {"ab.c", false},
             {"a @b.c", false},
             {"a@b\u00A0.c", false},
             {"a", false},
             {"a@@b..c", true},
         }) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SignInRules::isPlausibleEmail(QString::fromUtf8(c.typed)), c.plausible);
    }
}

TEST(SignInRules, CodesAreSixASCIIDigits)
{
    EXPECT_TRUE(SignInRules::isCompleteCode(QStringLiteral("123456")));
    // The last code holds six full-width digits. They are digits by Unicode category, so the check
    // has to compare with the ASCII range.
    for (const QString& code : {QStringLiteral("12345"), QStringLiteral("1234567"), QStringLiteral(" 123456"),
                                QStringLiteral("\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16")})
        EXPECT_FALSE(SignInRules::isCompleteCode(code)) << code.toStdString();
    // Separators are dropped first and the rest is cut to six: 12345678 becomes 123456.
    EXPECT_EQ(SignInRules::codeDigits(QStringLiteral("12-34 56 78")), QStringLiteral("123456"));
    EXPECT_EQ(SignInRules::codeDigits(QStringLiteral("\u0663\u0664\u0665")), QString());
    // The full-width 2 in the middle is dropped and not converted, so the 1 and the ASCII 2
    // remain.
    EXPECT_EQ(SignInRules::codeDigits(QStringLiteral("a1\uFF122")), QStringLiteral("12"));
}

TEST(SignInRules, SignInMessagesFollowTheTableInOrder)
{
    struct Case {
        const char* name;
        // Held through the base class so that one table can mix error types; message receives a
        // std::exception reference and has to tell them apart by their dynamic type.
        std::shared_ptr<std::exception> error;
        bool registering;
        QString expected;
    };
    const auto api = [](int status, std::optional<QString> code, QString message = QStringLiteral("server text")) {
        return std::make_shared<ApiError>(apiError(status, std::move(code), std::move(message)));
    };
    // Earlier rows win. Status 0 means no connection and beats the code ALREADY_EXISTS even while
    // registering; then registering turns a 409 or that code into its own text. Next a known code
    // shows the error's own message, and only without one does the status decide, so a 401 with an
    // unknown code reads as wrong credentials. Without a special status the error's message is
    // shown.
    const std::vector<Case> cases{
        {"no connection, even with a code", api(0, QStringLiteral("ALREADY_EXISTS")), true, errorText("NETWORK")},
        {"registering, 409 without code", api(409, std::nullopt), true, text("auth.error.registered")},
        {"registering, code ALREADY_EXISTS", api(400, QStringLiteral("ALREADY_EXISTS")), true,
         text("auth.error.registered")},
        {"login, 409 without code", api(409, std::nullopt), false, errorText("ALREADY_EXISTS")},
        {"known code: the error's own message", api(401, QStringLiteral("INVALID_CREDENTIALS"), "own"), false,
         QStringLiteral("own")},
        {"unknown code, 401", api(401, QStringLiteral("NO_SUCH_CODE_TEXT")), false, errorText("INVALID_CREDENTIALS")},
        {"429", api(429, std::nullopt), false, errorText("RATE_LIMIT_EXCEEDED")},
        {"503 without code", api(503, std::nullopt), false, text("auth.error.unavailable")},
        {"other status", api(400, std::nullopt, "bad input"), false, QStringLiteral("bad input")},
        {"need login", std::make_shared<NeedLoginError>(), false, text("app.needLogin")},
        {"transport error", std::make_shared<TransportError>(TransportError::Kind::timedOut), false,
         errorText("NETWORK")},
        {"anything else", std::make_shared<std::runtime_error>("x"), false, text("error.unknown")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SignInRules::message(*c.error, c.registering), c.expected);
    }
}

TEST(SignInRules, DeletionMessagesFollowTheirOwnTable)
{
    struct Case {
        const char* name;
        std::shared_ptr<std::exception> error;
        QString expected;
    };
    const auto api = [](int status, std::optional<QString> code, QString message = QStringLiteral("server text")) {
        return std::make_shared<ApiError>(apiError(status, std::move(code), std::move(message)));
    };
    // Here a 403 is decided before the known codes: it means a wrong password unless the code is
    // EXTERNAL_ACCOUNT_MISMATCH, so even PASSWORD_NOT_SET gives the wrong password text. A 401 has
    // no rule of its own and shows its message, and a message of blanks falls back to the general
    // failure text.
    const std::vector<Case> cases{
        {"403 account mismatch", api(403, QStringLiteral("EXTERNAL_ACCOUNT_MISMATCH")),
         errorText("EXTERNAL_ACCOUNT_MISMATCH")},
        {"403 password not set", api(403, QStringLiteral("PASSWORD_NOT_SET")), errorText("WRONG_PASSWORD")},
        {"403 without code", api(403, std::nullopt), errorText("WRONG_PASSWORD")},
        {"offline", api(0, QStringLiteral("NETWORK")), text("settings.delete.offline")},
        {"known code", api(400, QStringLiteral("RATE_LIMIT_EXCEEDED"), "own"), QStringLiteral("own")},
        {"429", api(429, std::nullopt), errorText("RATE_LIMIT_EXCEEDED")},
        {"500", api(500, std::nullopt), text("auth.error.unavailable")},
        {"401 is not singled out", api(401, std::nullopt, "expired"), QStringLiteral("expired")},
        {"blank message", api(400, std::nullopt, "   "), text("settings.delete.failed")},
        {"need login", std::make_shared<NeedLoginError>(), text("settings.delete.sessionExpired")},
        {"transport error", std::make_shared<TransportError>(TransportError::Kind::connectionFailed),
         text("settings.delete.offline")},
        {"anything else", std::make_shared<std::runtime_error>("x"), text("settings.delete.failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SignInRules::deleteMessage(*c.error), c.expected);
    }
}

TEST(SignInRules, PasswordNotSetIsExactlyThatCode)
{
    EXPECT_TRUE(SignInRules::isPasswordNotSet(apiError(400, QStringLiteral("PASSWORD_NOT_SET"))));
    // The comparison respects case, and below an error type without a code is simply not a match.
    EXPECT_FALSE(SignInRules::isPasswordNotSet(apiError(400, QStringLiteral("password_not_set"))));
    EXPECT_FALSE(SignInRules::isPasswordNotSet(apiError(400, std::nullopt)));
    EXPECT_FALSE(SignInRules::isPasswordNotSet(NeedLoginError()));
}

TEST(SignInRules, LegalLinksPutTheLanguageBeforeThePage)
{
    const QString base = QString::fromUtf8(build::websiteURL);
    struct Case {
        const char* language;
        const char* page;
        const char* tail;
    };
    // English, an empty language and "qps" get no language segment. zh-CN shortens to zh, while
    // zh-TW and pt-BR keep their region in lower case. The slash in "../x" is escaped, so the
    // language stays one segment and cannot move the link up a level.
    for (const Case& c : std::initializer_list<Case>{{"en", "terms", "/terms"},
                                                     {"", "terms", "/terms"},
                                                     {"qps", "support", "/support"},
                                                     {"zh-CN", "terms", "/zh/terms"},
                                                     {"zh-TW", "privacy", "/zh-tw/privacy"},
                                                     {"pt-BR", "terms", "/pt-br/terms"},
                                                     {"ja", "privacy", "/ja/privacy"},
                                                     {"../x", "terms", "/..%2Fx/terms"}}) {
        SCOPED_TRACE(c.language);
        const QUrl link = SignInRules::legalLink(QString::fromLatin1(c.page), QString::fromLatin1(c.language));
        EXPECT_TRUE(link.isValid());
        // Compared in encoded form, where an escaped slash can be told from a separator.
        EXPECT_EQ(link.toString(QUrl::FullyEncoded), base + QString::fromLatin1(c.tail));
    }
    EXPECT_EQ(SignInRules::termsLink(QStringLiteral("zh-CN")).toString(), base + QStringLiteral("/zh/terms"));
    EXPECT_EQ(SignInRules::privacyLink(QStringLiteral("ja")).toString(), base + QStringLiteral("/ja/privacy"));
    EXPECT_EQ(SignInRules::supportLink(QStringLiteral("en")).toString(), base + QStringLiteral("/support"));
}

} // namespace
} // namespace vantrop
