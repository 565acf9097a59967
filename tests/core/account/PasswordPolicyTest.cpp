/*
 * Checks which message a typed password gets: none when it is acceptable, one that lists the
 * missing parts in a fixed order, or a separate one when it is too long. The expected texts are
 * put together by need and missing from the same translation keys, so the tests compare the choice
 * and order of parts and do not depend on the wording or the language.
 */
#include "core/account/PasswordPolicy.h"

#include "core/foundation/L.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

QString need(const char* part)
{
    // The view compares the characters; comparing two const char pointers directly would compare
    // addresses. Length is the one part whose text takes a number.
    if (QByteArrayView(part) == "length")
        return L::text(QStringLiteral("password.need.length"), {{QStringLiteral("min"), QStringLiteral("8")}});
    return L::text(QStringLiteral("password.need.") + QString::fromLatin1(part));
}

// The problem text that names exactly these missing parts, in this order.
QString missing(std::initializer_list<const char*> parts)
{
    QStringList texts;
    for (const char* part : parts)
        texts.append(need(part));
    return L::text(QStringLiteral("password.missing"),
                   {{QStringLiteral("rule"), PasswordPolicy::rule()},
                    {QStringLiteral("missing"), texts.join(L::text(QStringLiteral("password.need.separator")))}});
}

TEST(PasswordPolicy, NamesTheMissingPartsInOrder)
{
    // One character but two UTF-16 units, so seven letters and digits plus this make 9 units and
    // pass the minimum of 8.
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        QString password;
        std::optional<QString> problem;
    };
    // Letters and digits count by Unicode category, in any script these rows use. A letter without
    // case fills neither upper nor lower, and it is no symbol either, so the Chinese and Arabic
    // row has its 8 units but still lacks both cases.
    const std::vector<Case> cases{
        {"empty", QString(), missing({"length", "upper", "lower", "digit", "symbol"})},
        {"acceptable", QStringLiteral("Abcdefg1!"), std::nullopt},
        {"no symbol", QStringLiteral("Abcdefg1"), missing({"symbol"})},
        {"no upper", QStringLiteral("abcdefg1!"), missing({"upper"})},
        {"too short", QStringLiteral("Abc1!"), missing({"length"})},
        {"space is a symbol", QStringLiteral("Abcdefg1 "), std::nullopt},
        {"emoji is a symbol and two units", QStringLiteral("Abcdef1") + emoji, std::nullopt},
        {"accented letters by category", QStringLiteral("\u00C9\u00E9cdefg1!"), std::nullopt},
        {"caseless letters are neither case nor symbol", QStringLiteral("\u4E2D\u6587\u0639\u0631\u0628\u064A1!"),
         missing({"upper", "lower"})},
        {"digits of other scripts", QStringLiteral("Abcdefg\u0663!"), std::nullopt},
        {"vulgar fraction and roman numeral are symbols", QStringLiteral("Abcdefg1\u00BD"), std::nullopt},
        {"roman numeral is no digit", QStringLiteral("Abcdefg\u2160"), missing({"digit"})},
        {"titlecase letter is no case and no symbol", QStringLiteral("\u01C5bcdefg1"), missing({"upper", "symbol"})},
        {"combining accent is a symbol", QStringLiteral("Abcdefg1\u0301"), std::nullopt},
        {"exactly 128 checked normally", QString(128, u'a'), missing({"upper", "digit", "symbol"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasswordPolicy::problem(c.password), c.problem);
    }
}

TEST(PasswordPolicy, TooLongIsReportedAlone)
{
    const QString tooLong =
        L::text(QStringLiteral("password.tooLong"), {{QStringLiteral("max"), QStringLiteral("128")}});
    EXPECT_EQ(PasswordPolicy::problem(QString(129, u'a')), tooLong);
    // The 9 characters at the start meet every rule, and 120 more make 129: length alone decides.
    EXPECT_EQ(PasswordPolicy::problem(QStringLiteral("Abcdefg1!") + QString(120, u'x')), tooLong);
    EXPECT_TRUE(tooLong.contains(QStringLiteral("128")));
    EXPECT_FALSE(L::text(QStringLiteral("password.missing")).isEmpty());
}

} // namespace
} // namespace vantrop
