// Renders the explanation page in the web engine into PNG contact sheets (build/snapshots/panel-page-light.png and
// -dark.png): a word from the library, a sentence with a marked word, an explanation with a follow-up, a failure,
// the categories of a save, and a grammar record with a change in focus.
#include "PanelPageHarness.h"

#include "core/foundation/L.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vantrop {
namespace {

using test::PanelPageHarness;

struct Look {
    const char* caption;
    PanelLoad load;
    std::map<QString, QString> replies;
    std::function<bool(PanelPageHarness&)> prepare; // true once the look is drawn
};

const QString drawnCondition = u"root.querySelector('[data-part=translation]') && "
                               u"root.querySelector('[data-dimension=meaning]')"_s;

std::vector<Look> looks()
{
    const QString inLibrary =
        uR"({"ok":true,"data":{"entry":{"id":"%1","type":"word","text":"indemnify",)"
        uR"("translation":"赔偿","categories":[{"id":"x","path":"Work / Contracts"}]}}})"_s.arg(test::pageEntryId);
    return {
        {"a word from the library",
         test::sentenceLoad(u"indemnify"_s),
         {{u"qz:lookupEntry"_s, inLibrary}},
         [](PanelPageHarness& p) {
             return p.waitUntil(drawnCondition + u" && root.querySelector('[data-part=library]')"_s);
         }},
        {"a sentence, a word marked",
         test::sentenceLoad(),
         {},
         [](PanelPageHarness& p) {
             return p.waitUntil(drawnCondition) && p.click(u"[data-word=supplier]"_s) &&
                    p.waitUntil(u"root.querySelector('[data-part=sense]')"_s);
         }},
        {"an explanation and a follow-up",
         test::sentenceLoad(u"take for granted"_s),
         {},
         [](PanelPageHarness& p) {
             return p.waitUntil(drawnCondition) && p.typeAndSubmit(u"followup"_s, u"Is it rude?"_s) &&
                    p.waitUntil(u"root.querySelectorAll('.qz-msg').length == 2"_s) &&
                    p.inRoot(
                        u"root.querySelector('[data-part=followup]').scrollIntoView({block: 'end'}); return true;"_s);
         }},
        {"a failure",
         test::sentenceLoad(),
         {{u"qz:translate"_s,
           uR"({"ok":false,"error":"Cannot reach the server. Check your connection and try again.","code":"NETWORK"})"_s}},
         [](PanelPageHarness& p) { return p.waitUntil(u"root.querySelector('.qz-error')"_s); }},
        {"saved, choosing categories",
         test::sentenceLoad(u"boarding pass"_s),
         {},
         [](PanelPageHarness& p) {
             return p.waitUntil(drawnCondition) && p.click(u"[data-action=save]"_s) &&
                    p.click(u"[data-action=categories]"_s) && p.waitUntil(u"root.querySelector('[data-category]')"_s);
         }},
        {"a grammar record, change 2 in focus",
         test::grammarLoad(),
         {},
         [](PanelPageHarness& p) {
             p.panel->send(u"grammarFocus"_s, JSONValue(2));
             return p.waitUntil(u"root.querySelector('.qz-change.qz-focus')"_s) && p.waitUntil(drawnCondition);
         }},
    };
}

TEST(PanelPageSnapshots, RendersTheLooksInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const bool dark : {false, true}) {
        QList<test::Shot> shots;
        for (const Look& look : looks()) {
            SCOPED_TRACE(look.caption);
            PanelPageHarness page(look.replies, QSize(400, 640));
            ASSERT_TRUE(page.panel);
            // In the run's interface language, as the application passes it.
            page.panel->load(
                look.load,
                PanelPageHarness::settings(uR"(,"uiLanguage":")"_s + vantrop::test::snapshotLanguage() + u"\""_s),
                dark);
            ASSERT_TRUE(look.prepare(page));
            page.inRoot(u"root.activeElement?.blur(); return true;"_s);
            test::runUntil([] { return false; }, std::chrono::milliseconds(300)); // the frame after the last change
            shots.append({QString::fromLatin1(look.caption), page.window.grabWindow()});
        }
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : QColor(0xe9, 0xec, 0xf1),
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 3);
        const QString path = folder + (dark ? u"/panel-page-dark.png"_s : u"/panel-page-light.png"_s);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

// A page that has had no text yet says so in the interface language from its first frame, before any event.
TEST(PanelPageSnapshots, TheEmptyPageIsInTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* title;
    };
    const Case cases[] = {
        {"es", "Todavía no hay nada que explicar"},
        {"ja", "解説するものはまだありません"},
        {"en", "Nothing to explain yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        L::setLanguage(QString::fromLatin1(c.language));
        PanelPageHarness page;
        ASSERT_TRUE(page.panel);
        ASSERT_TRUE(page.waitUntil(u"root.querySelector('[data-part=empty] strong')"_s));
        const std::optional<QVariant> title =
            page.inRoot(u"return root.querySelector('[data-part=empty] strong').textContent;"_s);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(page.js(u"document.documentElement.lang"_s).value_or(QVariant()).toString(),
                  QString::fromLatin1(c.language));
    }
    L::setLanguage(std::nullopt);
}

} // namespace
} // namespace vantrop
