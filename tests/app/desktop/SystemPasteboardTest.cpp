// The clipboard as the capture reads it: the page address of a copy, in the order and encodings browsers use.
#include "app/desktop/SystemPasteboard.h"
#include "support/FakeClipboard.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST(SystemPasteboard, SourceAddress)
{
    const auto text = std::pair{QStringLiteral("text/plain"), QByteArray("words")};
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> formats;
        std::optional<QString> address;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"none", {text}, std::nullopt},
             {"Chromium's type wins",
              {text,
               {QStringLiteral("public.url"), "https://b.example/"},
               {QStringLiteral("org.chromium.source-url"), "https://a.example/"}},
              QStringLiteral("https://a.example/")},
             {"an empty one falls back",
              {text,
               {QStringLiteral("org.chromium.source-url"), ""},
               {QStringLiteral("public.url"), "https://b.example/"}},
              QStringLiteral("https://b.example/")},
             {"Firefox: UTF-16, address then title",
              {text, {QStringLiteral("text/x-moz-url-priv"), utf16(QStringLiteral("https://c.example/page\nTitle"))}},
              QStringLiteral("https://c.example/page")},
         }) {
        SCOPED_TRACE(c.name);
        test::FakeClipboard clipboard;
        clipboard.give(c.formats);
        SystemPasteboard pasteboard(clipboard);
        EXPECT_EQ(pasteboard.sourceURL(), c.address);
    }
}

TEST(SystemPasteboard, AsksOnlyForWhatItIsAskedFor)
{
    test::FakeClipboard clipboard;
    clipboard.give({{QStringLiteral("text/plain"), "secret"}, {QStringLiteral("x-kde-passwordManagerHint"), "secret"}});
    SystemPasteboard pasteboard(clipboard);
    EXPECT_EQ(pasteboard.types().size(), 2);
    EXPECT_TRUE(clipboard.dataReads.isEmpty());
    EXPECT_EQ(pasteboard.data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(clipboard.dataReads, QStringList{QStringLiteral("x-kde-passwordManagerHint")});
}

} // namespace
} // namespace vantrop
