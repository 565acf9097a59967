/*
 * Pins down the exact text the client uses to identify itself, the raw names of the server choices
 * and the base URLs they lead to. The expected strings are written out in full, so a change of
 * spacing, case or punctuation fails here.
 */
#include "core/foundation/ClientInfo.h"
#include "core/foundation/Servers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vantrop;

TEST(ClientInfo, ClientStringNamesVersionAndBuildKind)
{
    struct Case {
        const char* version;
        bool isRelease;
        const char* clientString;
    };
    // The version is inserted exactly as given, without trimming or checking: an empty one leaves
    // nothing after the slash, and " 2.0 beta " keeps both its spaces.
    for (const Case& c : std::initializer_list<Case>{
             {"1.4.2", true, "vantrop-linux/1.4.2 (linux; release)"},
             {"1.4.2", false, "vantrop-linux/1.4.2 (linux; test)"},
             {"", false, "vantrop-linux/ (linux; test)"},
             {" 2.0 beta ", true, "vantrop-linux/ 2.0 beta  (linux; release)"},
         }) {
        SCOPED_TRACE(c.clientString);
        EXPECT_EQ((ClientInfo{QString::fromUtf8(c.version), c.isRelease}.clientString()),
                  QString::fromUtf8(c.clientString));
    }
}

TEST(ClientInfo, CurrentIsThisBuild)
{
    const ClientInfo current = ClientInfo::current();
    // Just the shape of three dotted numbers is checked, so a new version number needs no change
    // here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(current.version).hasMatch())
        << current.version.toStdString();
#ifdef NDEBUG
    // The build kind must follow NDEBUG, the macro that also disables assert(), so the expectation
    // is chosen at compile time.
    EXPECT_TRUE(current.isRelease);
#else
    EXPECT_FALSE(current.isRelease);
#endif
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vantrop-linux/\\d+\\.\\d+\\.\\d+ \\(linux; (release|test)\\)$"))
                    .match(current.clientString())
                    .hasMatch())
        << current.clientString().toStdString();
}

TEST(ServerChoice, RawTextIsExact)
{
    EXPECT_EQ(rawValue(ServerChoice::local), QStringLiteral("local"));
    EXPECT_EQ(rawValue(ServerChoice::prod), QStringLiteral("prod"));
    EXPECT_EQ(fromRaw<ServerChoice>(QStringLiteral("prod")), ServerChoice::prod);
    EXPECT_EQ(fromRaw<ServerChoice>(QStringLiteral("local")), ServerChoice::local);
    // Matching is exact and case-sensitive; unknown or empty text gives nullopt and does not fall
    // back to a default server.
    for (const char* text : {"Prod", "LOCAL", "", "production"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fromRaw<ServerChoice>(QString::fromLatin1(text)), std::nullopt);
    }
}

TEST(Servers, ProductionIsTlsAndLocalIsPort5001OnThisMachine)
{
    const QUrl production = Servers::baseURL(ServerChoice::prod);
    EXPECT_TRUE(production.isValid());
    EXPECT_EQ(production.scheme(), QStringLiteral("https"));
    EXPECT_FALSE(production.host().isEmpty());
    // Either form of an empty path is accepted.
    EXPECT_TRUE(production.path().isEmpty() || production.path() == QStringLiteral("/"));
    EXPECT_FALSE(production.hasQuery());

    const QUrl local = Servers::baseURL(ServerChoice::local);
    EXPECT_EQ(local, QUrl(QStringLiteral("http://127.0.0.1:5001")));
    EXPECT_EQ(local.port(), 5001);
}
