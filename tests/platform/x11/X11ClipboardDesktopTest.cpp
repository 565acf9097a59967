// The X11 clipboard against another client's clipboard in the desktop session.
#include "platform/x11/X11Clipboard.h"

#include "support/DesktopHelper.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace vantrop::platform {
namespace {

using test::DesktopHelper;

// Global because a Qt message handler is a plain function pointer and can't capture a local list.
QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}

// A large clipboard costs only what the capture keeps: text stops after maxTextUnits units, never inside a pair.
TEST(X11Clipboard, TextIsReadOnlyAsFarAsItIsKept)
{
    DesktopHelper helper;
    const std::unique_ptr<Clipboard> clipboard = makeX11Clipboard();
    const qsizetype limit = Clipboard::maxTextUnits;
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    // One character outside the 16-bit range: two units in a QString, four bytes in UTF-8.
    const QString emoji = QStringLiteral("\U0001F600");
    // The limit counts UTF-16 units, not bytes: 2'000'000 of the three-byte characters are 6 MB on
    // the clipboard, yet each is one unit of the result. Where the pair straddles the limit, its
    // first half would be the last unit kept, so the text ends at limit - 1.
    const std::vector<Case> cases{
        {"short", QStringLiteral("short text"), QStringLiteral("short text")},
        {"five megabytes", QString(5'000'000, u'a'), QString(limit, u'a')},
        {"a pair across the limit", QString(limit - 1, u'b') + emoji + QString(300'000, u'c'),
         QString(limit - 1, u'b')},
        {"three-byte characters", QString(2'000'000, QChar(0x4E2D)), QString(limit, QChar(0x4E2D))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helper.ownClipboard({{QStringLiteral("text/plain"), c.text.toUtf8()}});
        EXPECT_EQ(clipboard->text(), c.expected);
    }
}

TEST(X11Clipboard, SnapshotLeavesOutNonTextFormatsTooLargeToKeep)
{
    DesktopHelper helper;
    const std::unique_ptr<Clipboard> clipboard = makeX11Clipboard();
    const QByteArray small(1000, 's');
    // One byte over the limit, the smallest size that is left out.
    const QByteArray large(Clipboard::maxSnapshotFormatBytes + 1, 'l');
    const QByteArray text(3'000'000, 't');
    helper.ownClipboard({{QStringLiteral("text/plain"), text},
                         {QStringLiteral("application/x-vantrop-small"), small},
                         {QStringLiteral("application/x-vantrop-large"), large}});

    warnings.clear();
    // The handler serves the whole process, so it is in place for the snapshot alone and warnings
    // from the setup don't count.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    const ClipboardSnapshot snapshot = clipboard->snapshot();
    qInstallMessageHandler(previous);

    // Gives nullopt for a format that is absent, so it can't be mistaken for one that is present
    // but empty.
    const auto find = [&](const char* format) -> std::optional<QByteArray> {
        for (const auto& [name, bytes] : snapshot.formats) {
            if (name == QLatin1String(format))
                return bytes;
        }
        return std::nullopt;
    };
    EXPECT_EQ(find("text/plain"), text); // text is kept whole, for the restore
    EXPECT_EQ(find("application/x-vantrop-small"), small);
    EXPECT_FALSE(find("application/x-vantrop-large").has_value());
    // An ASSERT, since the next lines read warnings[0].
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("application/x-vantrop-large")));
    EXPECT_TRUE(warnings[0].contains(QLatin1String("too large")));
}

} // namespace
} // namespace vantrop::platform
