// Texts the models build in C++ (captions, tips, notes, questions) follow a change of the interface language at
// once, as the views' own texts do: each property announces the change and reads in the new language.
#include "app/ask/AskEntry.h"
#include "app/ask/AskOriginRow.h"
#include "app/ask/ChangeAsk.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantrop {
namespace {

class LanguageFollowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L::setLanguage(L::englishTag);
        test::drainEvents();
    }
    void TearDown() override
    {
        L::setLanguage(L::englishTag);
        test::drainEvents();
    }
};

TEST_F(LanguageFollowTest, ModelTextsFollowTheInterfaceLanguage)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<QObject>()> make;
        const char* property;
    };
    const auto bubble = [] {
        CaptureRequest request;
        request.start = BubbleState::Translating;
        request.text = QStringLiteral("take a rain check");
        request.source = CaptureSource{CaptureKind::clipboard, std::nullopt, std::nullopt};
        return std::make_shared<CaptureViewModel>(request);
    };
    const auto truncatedCheck = [] {
        auto model = std::make_shared<WriteResultModel>();
        WriteResult result;
        result.language = QStringLiteral("en");
        result.corrected = QStringLiteral("I have an apple.");
        result.truncated = true;
        model->apply(result, QStringLiteral("I has a apple."), WriteMode::fix);
        return model;
    };
    const std::shared_ptr<AskEntry> entry = AskEntry::create({.text = QStringLiteral("rain check")});
    for (const Case& c : std::initializer_list<Case>{
             {"the bubble's source", bubble, "sourceLabel"},
             {"the bubble's save tip", bubble, "saveTip"},
             {"a change's question", [] { return std::make_shared<ChangeAsk>(0, u"a"_qs, u"an"_qs); },
              "defaultQuestion"},
             {"a change's placeholder", [] { return std::make_shared<ChangeAsk>(0, u"a"_qs, u"an"_qs); },
              "placeholder"},
             {"an entry's origin tip",
              [entry] {
                  auto row = std::make_shared<AskOriginRow>();
                  row->setEntry(entry.get());
                  return row;
              },
              "tip"},
             {"a check's notice", truncatedCheck, "notice"},
         }) {
        SCOPED_TRACE(c.name);
        L::setLanguage(L::englishTag);
        test::drainEvents();
        const std::shared_ptr<QObject> model = c.make();
        const QMetaObject* meta = model->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
        ASSERT_TRUE(property.hasNotifySignal());
        const QString english = property.read(model.get()).toString();
        ASSERT_FALSE(english.isEmpty());
        QSignalSpy notified(model.get(), property.notifySignal());
        L::setLanguage(QStringLiteral("ja"));
        test::drainEvents();
        EXPECT_GT(notified.count(), 0);
        const QString japanese = property.read(model.get()).toString();
        EXPECT_NE(japanese, english) << japanese.toStdString();
    }
}

} // namespace
} // namespace vantrop
