/*
 * Pins down the pure text work behind signing in with Google and Apple: random tokens, hashes, the
 * state value that Apple's flow carries, the authorization addresses and the name Apple may send.
 * The helpers build on each other: a token hashed by codeChallenge goes out in the Google address,
 * and appleState packs an address and a token into base64 text that decodeAppleState must turn
 * back into the same pair. Most expectations are exact strings, so a change in order, escaping or
 * padding shows up here.
 */
#include "core/account/OAuth.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(OAuth, RandomTokensAreBase64URLWithoutPaddingAndNeverRepeat)
{
    // 32 bytes are 256 bits, and at 6 bits per character that takes 43 characters when padding is
    // left off. A SHA-256 digest is also 32 bytes long, so the same pattern fits the challenge
    // made from a token.
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = OAuth::randomToken();
        EXPECT_TRUE(alphabet.match(token).hasMatch()) << token.toStdString();
        EXPECT_TRUE(alphabet.match(OAuth::codeChallenge(token)).hasMatch());
        seen.insert(token);
    }
    // A set drops duplicates, so a repeated token would leave fewer than 200 entries.
    EXPECT_EQ(seen.size(), 200);
    // The argument counts random bytes, not characters: no bytes give empty text, and 3 bytes are
    // 24 bits, which make 4 characters.
    EXPECT_EQ(OAuth::randomToken(0), QString());
    EXPECT_EQ(OAuth::randomToken(3).size(), 4);
}

TEST(OAuth, ChallengeAndHashMatchPublishedVectors)
{
    // RFC 7636, appendix B.
    EXPECT_EQ(OAuth::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    EXPECT_EQ(OAuth::sha256Hex(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(OAuth::sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // These bits reach both characters in which the URL alphabet differs from plain base64. FB FF
    // splits into 62, 63 and, after filling up with two zero bits, 60, which are "-", "_" and "8".
    EXPECT_EQ(OAuth::base64URL(QByteArray("\xfb\xff", 2)), QStringLiteral("-_8"));
}

TEST(OAuth, JsonStringEscapesForHTMLAndNonASCII)
{
    struct Case {
        const char* name;
        QString text;
        const char* json;
    };
    // Backslash and the common controls get the short form, while quotes, HTML characters, DEL and
    // non-ASCII text get four upper-case hex digits. Beyond U+FFFF each UTF-16 unit is escaped by
    // itself: U+1F600 minus 0x10000 is 0xF600, whose upper ten bits give D83D and lower ten bits
    // DE00.
    const std::vector<Case> cases{
        {"ampersand", QStringLiteral("a&b"), R"("a\u0026b")"},
        {"short escapes", QStringLiteral("\b\t\n\f\r\\"), R"("\b\t\n\f\r\\")"},
        {"html characters", QStringLiteral("\"'+<>`"), R"("\u0022\u0027\u002B\u003C\u003E\u0060")"},
        {"other controls and DEL", QStringLiteral("\x01\x1F\x7F"), R"("\u0001\u001F\u007F")"},
        {"accented letter", QStringLiteral("\u00E9"), R"("\u00E9")"},
        {"surrogate pair", QStringLiteral("\U0001F600"), R"("\uD83D\uDE00")"},
        {"slash kept", QStringLiteral("a/b"), R"("a/b")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OAuth::jsonString(c.text), QString::fromLatin1(c.json));
    }
}

TEST(OAuth, AppleStateRoundTripsAndRefusesMalformedStates)
{
    // One, two and five digit ports cover both ends of the length range checked below.
    for (const quint16 port : {1, 80, 49152, 65535}) {
        SCOPED_TRACE(port);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/apple").arg(port));
        const QString value = OAuth::randomToken();
        const QString state = OAuth::appleState(url, value);
        // With port 1 the JSON has 82 bytes: 24 for the address, 43 for the token and 15 for keys
        // and punctuation. That is 656 bits, or 110 characters without padding. A five digit port
        // adds 4 bytes, and 86 bytes give 115 characters.
        EXPECT_GE(state.size(), 110);
        EXPECT_LE(state.size(), 115);
        EXPECT_FALSE(state.contains(u'='));
        EXPECT_EQ(OAuth::decodeAppleState(state), (OAuth::AppleState{url, value}));
    }
    EXPECT_EQ(
        QByteArray::fromBase64(OAuth::appleState(QUrl(QStringLiteral("http://h/a&b")), QStringLiteral("n")).toLatin1(),
                               QByteArray::Base64UrlEncoding),
        QByteArray(R"({"r":"http://h/a\u0026b","n":"n"})"));

    // Encodes the broken JSON properly, so that the states built with it are refused for their
    // content and not for their base64.
    const auto encode = [](const char* json) { return OAuth::base64URL(QByteArray(json)); };
    struct Case {
        const char* name;
        QString state;
    };
    const std::vector<Case> cases{
        {"address without a scheme", encode(R"({"r":"127.0.0.1/apple","n":"x"})")},
        {"value that is a number", encode(R"({"r":"http://127.0.0.1/apple","n":5})")},
        {"missing value", encode(R"({"r":"http://127.0.0.1/apple"})")},
        {"not an object", encode(R"(["http://127.0.0.1/apple","x"])")},
        {"not JSON", encode("{r:1}")},
        {"character of neither alphabet", QStringLiteral("eyJy*")},
        {"non-Latin-1 character", QStringLiteral("eyJy\u4E2D")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OAuth::decodeAppleState(c.state), std::nullopt);
    }
}

TEST(OAuth, QueryURLEncodesEveryValueAndKeepsOrder)
{
    // The pairs go in as b, a and so on, and must not be sorted. A value may hold &, = or #, which
    // are escaped so that it cannot start another pair or end the query; an empty value keeps its
    // key and equals sign.
    const QUrl url = OAuth::queryURL(QStringLiteral("https://example.test/auth"),
                                     {{QStringLiteral("b"), QStringLiteral("a b+c/d")},
                                      {QStringLiteral("a"), QStringLiteral("-._~")},
                                      {QStringLiteral("empty"), QString()},
                                      {QStringLiteral("inject"), QStringLiteral("x&state=evil#frag")},
                                      {QStringLiteral("u"), QStringLiteral("\u00E9")}});
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.test/auth?b=a%20b%2Bc%2Fd&a=-._~&empty=&inject=x%26state%3Devil%23frag&"
                             "u=%C3%A9"));
}

TEST(OAuth, AuthorizationAddressesCarryTheirPairsInOrder)
{
    // QUrlQuery returns the pairs in the order of the address, so this list shows where the scope
    // is placed.
    const auto keys = [](const QUrl& url) {
        QStringList list;
        for (const auto& [key, value] : QUrlQuery(url).queryItems())
            list.append(key);
        return list;
    };
    const QUrl google = OAuth::googleAuthorizeURL(QStringLiteral("cid"), QStringLiteral("http://127.0.0.1:49152"),
                                                  QStringLiteral("ch"), QStringLiteral("st"), QStringLiteral("no"));
    EXPECT_EQ(google.toString(QUrl::FullyEncoded),
              QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth?client_id=cid&redirect_uri=http%3A%2F%2F"
                             "127.0.0.1%3A49152&response_type=code&scope=openid%20email%20profile&code_challenge=ch&"
                             "code_challenge_method=S256&state=st&nonce=no&prompt=select_account"));

    const QUrl apple = OAuth::appleAuthorizeURL(QStringLiteral("sid"), QStringLiteral("https://api.test/cb"),
                                                QStringLiteral("st"), QStringLiteral("no"), false);
    EXPECT_EQ(apple.toString(QUrl::FullyEncoded),
              QStringLiteral("https://appleid.apple.com/auth/authorize?client_id=sid&redirect_uri=https%3A%2F%2F"
                             "api.test%2Fcb&response_type=code%20id_token&response_mode=form_post&state=st&nonce=no"));
    // With the last argument true a scope pair appears between response_mode and state; the
    // address above, made with false, has none.
    EXPECT_EQ(keys(OAuth::appleAuthorizeURL(QStringLiteral("sid"), QStringLiteral("r"), QStringLiteral("st"),
                                            QStringLiteral("no"), true)),
              (QStringList{"client_id", "redirect_uri", "response_type", "response_mode", "scope", "state", "nonce"}));
}

TEST(OAuth, AppleDisplayNameReadsTheFirstAuthorisationName)
{
    struct Case {
        const char* name;
        // Absent when no user text came at all, which must give the same nullopt as blank or
        // unreadable text.
        std::optional<QString> user;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"trimmed first and last", QStringLiteral(R"({"name":{"firstName":" Ann ","lastName":"Lee"}})"),
         QStringLiteral("Ann Lee")},
        {"CJK family name first", QStringLiteral(R"({"name":{"firstName":"明","lastName":"王"}})"),
         QStringLiteral("王明")},
        {"Hangul family name first", QStringLiteral(R"({"name":{"firstName":"민준","lastName":"김"}})"),
         QStringLiteral("김민준")},
        {"last name only", QStringLiteral(R"({"name":{"lastName":"Lee"}})"), QStringLiteral("Lee")},
        {"first name a number", QStringLiteral(R"({"name":{"firstName":5,"lastName":"Lee"}})"), QStringLiteral("Lee")},
        {"no name", QStringLiteral(R"({"email":"x"})"), std::nullopt},
        {"name is text", QStringLiteral(R"({"name":"Ann"})"), std::nullopt},
        {"blank names", QStringLiteral(R"({"name":{"firstName":" ","lastName":"\u3000"}})"), std::nullopt},
        {"not JSON", QStringLiteral("Ann Lee"), std::nullopt},
        {"blank", QStringLiteral("  "), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OAuth::appleDisplayName(c.user), c.expected);
    }
}

} // namespace
} // namespace vantrop
