/*
 * Checks how a CaptureSource picks its SourceLabel and how sources compare. The kind decides
 * first: a clipboard source prefers the host, then the app, then a plain clipboard label, a screen
 * source looks at the app alone, and the other kinds use neither. Comparison keeps an absent value
 * distinct from an empty one, and hashing has to agree with it for the QSet to hold the right
 * members.
 */
#include "capture/CaptureSource.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(CaptureSource, LabelByKind)
{
    struct Case {
        const char* name;
        CaptureSource source;
        SourceLabel label;
    };
    // Wraps the text in a filled optional, so text("") is present but empty, unlike std::nullopt.
    // The host rule turns on this: Terminal with an empty host is labelled with the empty host,
    // not with Terminal.
    const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
    for (const Case& c : std::initializer_list<Case>{
             {"clipboard: host wins over app",
              {CaptureKind::clipboard, text("Firefox"), text("example.com")},
              SourceLabel::named("example.com")},
             {"clipboard: app alone",
              {CaptureKind::clipboard, text("Terminal"), std::nullopt},
              SourceLabel::named("Terminal")},
             {"clipboard: an empty host still counts",
              {CaptureKind::clipboard, text("Terminal"), text("")},
              SourceLabel::named("")},
             {"clipboard: neither", {CaptureKind::clipboard, std::nullopt, std::nullopt}, SourceLabel::clipboard()},
             {"screen without app",
              {CaptureKind::screen, std::nullopt, text("example.com")},
              SourceLabel::screen(std::nullopt)},
             {"screen with app", {CaptureKind::screen, text("Viewer"), std::nullopt}, SourceLabel::screen("Viewer")},
             {"manual ignores app and host", {CaptureKind::manual, text("X"), text("y.com")}, SourceLabel::manual()},
             {"recent ignores app and host", {CaptureKind::recent, text("X"), text("y.com")}, SourceLabel::recent()},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.source.label(), c.label);
    }
}

TEST(CaptureSource, EqualityAndHashing)
{
    EXPECT_EQ(CaptureSource::manual, (CaptureSource{CaptureKind::manual, std::nullopt, std::nullopt}));
    EXPECT_NE(CaptureSource::manual, (CaptureSource{CaptureKind::manual, QString(), std::nullopt}));
    EXPECT_NE(CaptureSource::manual, CaptureSource::recent);
    // App names are compared exactly, letter case included.
    EXPECT_NE((CaptureSource{CaptureKind::clipboard, QStringLiteral("App"), std::nullopt}),
              (CaptureSource{CaptureKind::clipboard, QStringLiteral("app"), std::nullopt}));
    EXPECT_NE(SourceLabel::screen(std::nullopt), SourceLabel::screen(QString()));

    // Four entries go in and manual is there twice, so three remain. The third entry differs from
    // manual only by holding a null QString where manual has no app, and must stay a member of its
    // own.
    const QSet<CaptureSource> set{CaptureSource::manual,
                                  CaptureSource::recent,
                                  {CaptureKind::manual, QString(), std::nullopt},
                                  CaptureSource::manual};
    EXPECT_EQ(set.size(), 3);
}

} // namespace
} // namespace vantrop
