/*
 * Checks how a language tag is turned into a Hunspell dictionary and how the opened dictionary
 * judges words. The word test needs the installed US English files, while the selection test
 * builds its own directory of empty files, since choosing a name depends on which files exist and
 * not on their content. Opening uses the same kind of tag and yields null when nothing fits.
 */
#include "platform/spell/SpellDictionary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

TEST(SpellDictionary, SystemEnglishDictionary)
{
    const auto dictionary = openHunspellDictionary(QStringLiteral("en"));
    // A missing dictionary fails the test here, before the pointer is used below.
    ASSERT_NE(dictionary, nullptr) << "hunspell-en-us is not installed";
    EXPECT_EQ(dictionary->name(), QStringLiteral("en_US"));
    struct Case {
        const char* word;
        bool correct;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"information", true},
             {"indemnify", true},
             {"Tuesday", true},
             {"informashun", false},
             {"thirdparty", false},
             {"coop", true},
         }) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(dictionary->isCorrect(QString::fromUtf8(c.word)), c.correct);
    }
}

TEST(SpellDictionary, ChoosesTheDictionaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates an empty file. A failed assertion leaves only the lambda, not the test.
    const auto touch = [&](const char* name) {
        QFile file(QDir(dir.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // en_ZA and fr have no .aff file, so neither forms a usable pair.
    for (const char* name : {"en_GB.aff", "en_GB.dic", "en_AU.aff", "en_AU.dic", "en_ZA.dic", "de_DE.aff", "de_DE.dic",
                             "de_AT.aff", "de_AT.dic", "fr.dic"}) {
        touch(name);
    }
    struct Case {
        const char* language;
        std::optional<QString> name;
    };
    // A bare language takes the first pair in sorted order, so "de" gives de_AT although de_DE was
    // created earlier. A hyphen counts as an underscore. Tags holding a path or a wildcard are
    // refused: as a pattern, "en_*" would otherwise match en_AU.
    for (const Case& c : std::initializer_list<Case>{
             {"en", QStringLiteral("en_AU")}, // no en_US: the first en_* pair in sorted order
             {"en_GB", QStringLiteral("en_GB")},
             {"en-GB", QStringLiteral("en_GB")},
             {"de", QStringLiteral("de_AT")},
             {"fr", std::nullopt}, // a .dic without its .aff
             {"xx", std::nullopt},
             {"", std::nullopt},
             {"../en_GB", std::nullopt},
             {"en_*", std::nullopt},
         }) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(hunspellDictionaryName(QString::fromUtf8(c.language), dir.path()), c.name);
    }
    // The same tag gave en_AU above. The new pair wins although it sorts later, so en_US is
    // preferred over sorted order, and the directory is looked at again on each call.
    touch("en_US.aff");
    touch("en_US.dic");
    EXPECT_EQ(hunspellDictionaryName(QStringLiteral("en"), dir.path()), QStringLiteral("en_US"));
    EXPECT_EQ(openHunspellDictionary(QStringLiteral("xx"), dir.path()), nullptr);
}

} // namespace
} // namespace vantrop::platform
