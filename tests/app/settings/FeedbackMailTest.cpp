// The feedback mail: the diagnostics lines, the body, the encoded link and its shortening below 1000 characters.
#include "app/settings/FeedbackMail.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// The values are positional, in the record's member order, so moving a member there silently
// shifts them here. The last one, the account, is nullopt, which yields no account line at all.
FeedbackDiagnostics sample()
{
    return {u"1.2.0"_qs,    u"45"_qs,    u"Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"_qs, u"en"_qs, u"zh-CN"_qs,
            u"learning"_qs, std::nullopt};
}

// The name is chosen in order: the pretty name, else the name with its version, else the name with
// its version id, else plain "Linux". The kernel follows in brackets once trimmed: "6.8.0\n" gives
// "Linux (6.8.0)", while one of spaces adds no brackets. A line break inside a name becomes a
// single space.
TEST(FeedbackMailTest, SystemTextNamesTheDistribution)
{
    struct Case {
        const char* name;
        QHash<QString, QString> osRelease;
        QString kernel;
        QString expected;
    };
    const Case cases[] = {
        {"pretty name and kernel",
         {{u"PRETTY_NAME"_qs, u"Debian GNU/Linux 12 (bookworm)"_qs}, {u"NAME"_qs, u"Debian GNU/Linux"_qs}},
         u"6.1.0-18-amd64"_qs,
         u"Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"_qs},
        {"name and version",
         {{u"NAME"_qs, u"Fedora Linux"_qs}, {u"VERSION"_qs, u"40 (Workstation)"_qs}},
         {},
         u"Fedora Linux 40 (Workstation)"_qs},
        {"name and version id",
         {{u"NAME"_qs, u"Arch Linux"_qs}, {u"VERSION_ID"_qs, u"rolling"_qs}},
         u"  "_qs,
         u"Arch Linux rolling"_qs},
        {"no os-release", {}, u"6.8.0\n"_qs, u"Linux (6.8.0)"_qs},
        {"a pretty name over two lines", {{u"PRETTY_NAME"_qs, u"Odd\nLinux"_qs}}, {}, u"Odd Linux"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedbackDiagnostics::osVersionText(c.osRelease, c.kernel), c.expected);
    }
}

TEST(FeedbackMailTest, LinesCleanEveryFieldToOneLine)
{
    struct Case {
        const char* name;
        // Edits a fresh sample() in place, so a case states only what differs from it and no
        // change leaks into the next case.
        std::function<void(FeedbackDiagnostics&)> change;
        QStringList expected;
    };
    const QString system = u"System: Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"_qs;
    const QString languages = u"UI language: en · Explanations: zh-CN"_qs;
    // Two fields are worded, not just cleaned: the mode "work" is shown as "everyday", and an
    // empty mode as "learning". Blank optional parts vanish with their decoration, the build with
    // its brackets and the account with its whole line.
    const Case cases[] = {
        {"the sample",
         [](FeedbackDiagnostics&) {},
         {u"Vantrop Linux 1.2.0 (45)"_qs, system, languages, u"Mode: learning"_qs}},
        {"a blank build",
         [](FeedbackDiagnostics& d) { d.build = u" \t"_qs; },
         {u"Vantrop Linux 1.2.0"_qs, system, languages, u"Mode: learning"_qs}},
        {"embedded newlines",
         [](FeedbackDiagnostics& d) { d.uiLanguage = u"\ten\nGB "_qs; },
         {u"Vantrop Linux 1.2.0 (45)"_qs, system, u"UI language: en GB · Explanations: zh-CN"_qs,
          u"Mode: learning"_qs}},
        {"work mode",
         [](FeedbackDiagnostics& d) { d.usageMode = u"work"_qs; },
         {u"Vantrop Linux 1.2.0 (45)"_qs, system, languages, u"Mode: everyday"_qs}},
        {"an empty mode",
         [](FeedbackDiagnostics& d) { d.usageMode.clear(); },
         {u"Vantrop Linux 1.2.0 (45)"_qs, system, languages, u"Mode: learning"_qs}},
        {"an account",
         [](FeedbackDiagnostics& d) { d.account = u" ada@example.com "_qs; },
         {u"Vantrop Linux 1.2.0 (45)"_qs, system, languages, u"Mode: learning"_qs, u"Account: ada@example.com"_qs}},
        {"an account of spaces",
         [](FeedbackDiagnostics& d) { d.account = u"   "_qs; },
         {u"Vantrop Linux 1.2.0 (45)"_qs, system, languages, u"Mode: learning"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedbackDiagnostics d = sample();
        c.change(d);
        EXPECT_EQ(d.lines(), c.expected);
    }
}

TEST(FeedbackMailTest, RecordsAreEqualOnlyWithEveryFieldEqual)
{
    FeedbackDiagnostics a = sample();
    FeedbackDiagnostics b = sample();
    EXPECT_EQ(a, b);
    // An account that is present but empty is not equal to an absent one, although a blank account
    // gives the same lines as none.
    b.account = QString();
    EXPECT_NE(a, b);
    b = sample();
    b.build = u"46"_qs;
    EXPECT_NE(a, b);
}

TEST(FeedbackMailTest, BodyLeavesRoomAboveTheSeparator)
{
    struct Case {
        const char* name;
        QString hint;
        QString expected;
    };
    // The three leading line breaks leave room to write when there is no hint. A hint is trimmed
    // and then ended by a line break of its own, so four breaks stand between its text and the
    // separator; a blank hint counts as none.
    const Case cases[] = {
        {"no hint", QString(), u"\n\n\n---\nA\nB"_qs},
        {"a blank hint", u" \n\t"_qs, u"\n\n\n---\nA\nB"_qs},
        {"a hint, trimmed", u"  Tell us.\n"_qs, u"Tell us.\n\n\n\n---\nA\nB"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedbackMail::body(c.hint, {u"A"_qs, u"B"_qs}), c.expected);
    }
}

TEST(FeedbackMailTest, LinkEncodesEverythingButTheUnreservedCharacters)
{
    const QString prefix = u"mailto:"_qs + FeedbackMail::supportAddress();
    struct Case {
        const char* name;
        QString subject;
        QString body;
        QString expected;
    };
    // Line ends are unified before encoding, so an existing CR LF stays one %0D%0A and does not
    // gain a second CR. Other characters are encoded per UTF-8 byte: "·" is two bytes, %C2%B7, and
    // "日" three, %E6%97%A5. Both fields stay in the link even when empty.
    const Case cases[] = {
        {"line ends of both kinds become CR LF", u"a\nb"_qs, u"c\r\nd"_qs,
         prefix + u"?subject=a%0D%0Ab&body=c%0D%0Ad"_qs},
        {"UTF-8 bytes in upper-case hexadecimal", u"Vantrop feedback · Linux 1.0"_qs, u"日本 ~-._"_qs,
         prefix + u"?subject=Vantrop%20feedback%20%C2%B7%20Linux%201.0&body=%E6%97%A5%E6%9C%AC%20~-._"_qs},
        {"characters that would end a field", u"a&b=c?"_qs, u"#%+/"_qs,
         prefix + u"?subject=a%26b%3Dc%3F&body=%23%25%2B%2F"_qs},
        {"empty", QString(), QString(), prefix + u"?subject=&body="_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedbackMail::link(c.subject, c.body), c.expected);
    }
    EXPECT_EQ(FeedbackMail::subject(u"2.0.1"_qs), u"Vantrop feedback · Linux 2.0.1"_qs);
}

// The hint that makes the link of the record exactly `length` characters long ("x" repeated).
QString hintFor(const FeedbackDiagnostics& d, qsizetype length)
{
    const QString subject = FeedbackMail::subject(d.appVersion);
    QString hint = u"x"_qs;
    // Measured with one "x" and not with an empty hint, because having a hint also adds an encoded
    // line break. From there each further "x" is unreserved and lengthens the link by exactly one
    // character.
    const qsizetype base = FeedbackMail::link(subject, FeedbackMail::body(hint, d.lines())).size();
    // `length` must be at least `base`, or no padding can reach it.
    hint += QString(length - base, u'x');
    return hint;
}

TEST(FeedbackMailTest, UrlShortensFromTheHintThenTheLastLines)
{
    const FeedbackDiagnostics d = sample();
    const QString subject = FeedbackMail::subject(d.appVersion);

    // The limit is exclusive: at 999 characters the hint is kept whole, at 1000 it is dropped
    // entirely, not cut to fit.
    const QString at999 = hintFor(d, 999);
    EXPECT_EQ(FeedbackMail::url(d, at999).toString(QUrl::FullyEncoded),
              FeedbackMail::link(subject, FeedbackMail::body(at999, d.lines())));
    const QString at1000 = hintFor(d, 1000);
    EXPECT_EQ(FeedbackMail::url(d, at1000).toString(QUrl::FullyEncoded),
              FeedbackMail::link(subject, FeedbackMail::body(QString(), d.lines())));

    // A long account goes first, then the mode, ...; every line left is whole.
    FeedbackDiagnostics long_ = d;
    // Each "é" becomes the six characters %C3%A9, so this account alone takes 2400 and its line
    // cannot stay.
    long_.account = QString(400, u'é');
    const QString shortened = FeedbackMail::url(long_, u"hint"_qs).toString(QUrl::FullyEncoded);
    EXPECT_LT(shortened.size(), FeedbackMail::maxLength);
    // With the account line gone, the lines equal those of the sample, which has no account. The
    // hint was dropped before it and is not put back once there is room again.
    EXPECT_EQ(shortened, FeedbackMail::link(subject, FeedbackMail::body(QString(), d.lines())));

    // A version too long for any link: every line is dropped, and the link is still made.
    FeedbackDiagnostics huge = d;
    // The version is also in the subject, which is not shortened: 600 times %C3%BC is 3600
    // characters. This is the one case where the finished link stays above the limit, so callers
    // cannot count on the maximum for every record.
    huge.appVersion = QString(600, u'ü');
    const QUrl url = FeedbackMail::url(huge, u"hint"_qs);
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              FeedbackMail::link(FeedbackMail::subject(huge.appVersion), FeedbackMail::body(QString(), {})));
}

} // namespace
} // namespace vantrop
