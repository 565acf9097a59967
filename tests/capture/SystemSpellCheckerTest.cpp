/*
 * Checks that the spell checker asks its dictionary about plain words alone and refuses other text
 * itself, first with a recording dictionary and then with the installed English one. The last part
 * passes the real checker to the clipboard capture, where its answers decide whether a word broken
 * at a line end loses its hyphen.
 */
#include "capture/SystemSpellChecker.h"

#include "capture/ClipboardCapture.h"
#include "capture/TextAssembler.h"
#include "support/FakePasteboardSource.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// Accepts every word and notes what it was asked.
class RecordingDictionary final : public platform::SpellDictionary {
public:
    // The list is borrowed and must outlive the dictionary; the pointer also lets the const
    // isCorrect() append to it.
    explicit RecordingDictionary(QStringList* asked) : m_asked(asked) {}
    QString name() const override { return QStringLiteral("test"); }
    bool isCorrect(const QString& word) const override
    {
        m_asked->append(word);
        return true;
    }

private:
    QStringList* m_asked;
};

TEST(SystemSpellChecker, OnlyLettersReachTheDictionary)
{
    QStringList asked;
    const SystemSpellChecker checker(QStringLiteral("en"), std::make_unique<RecordingDictionary>(&asked));
    struct Case {
        const char* name;
        QString text;
        bool word;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"empty", QString(), false},
             {"contraction", QStringLiteral("don't"), false},
             {"hyphenated compound", QStringLiteral("well-known"), false},
             {"digit", QStringLiteral("mp3"), false},
             {"two words", QStringLiteral("two words"), false},
             {"letter outside the BMP", QStringLiteral("ab") + QString::fromUtf16(u"\U0001D44E"), false},
             {"combining mark", QString::fromUtf16(u"cafe\u0301"), false},
             {"letters", QString::fromUtf16(u"caf\u00E9"), true},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checker.isWord(c.text), c.word);
    }
    // Since the dictionary accepts everything, each false above came from the checker. The "café"
    // with a combining mark was refused unasked, while the one with a single é got through.
    EXPECT_EQ(asked, QStringList{QString::fromUtf16(u"caf\u00E9")});
}

TEST(SystemSpellChecker, RealEnglishChecker)
{
    EXPECT_EQ(SystemSpellChecker::open(QStringLiteral("zz")), nullptr);
    const auto checker = SystemSpellChecker::open(QStringLiteral("en"));
    // Fatal, because the lines below dereference the checker.
    ASSERT_NE(checker, nullptr) << "hunspell-en-us is not installed";
    EXPECT_EQ(checker->language(), QStringLiteral("en"));
    EXPECT_TRUE(checker->isWord(QStringLiteral("indemnify")));
    EXPECT_FALSE(checker->isWord(QStringLiteral("thirdparty")));
    EXPECT_FALSE(checker->isWord(QStringLiteral("informashun")));

    // The clipboard capture joins a line-end break only into a real word.
    test::FakePasteboardSource board;
    board.text = QStringLiteral("the in-\nformation of a third-\nparty");
    // "information" is a word, so its hyphen goes; "thirdparty" is not, so the break goes and the
    // hyphen stays.
    EXPECT_EQ(ClipboardCapture::read(board, checker.get(), false),
              ClipboardRead::text(QStringLiteral("the information of a third-party"), std::nullopt));
}

} // namespace
} // namespace vantrop
