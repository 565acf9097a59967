// The explanation page in the real web engine: what a load draws, every control's request, the events that change
// it in place, and the kit's colours.
#include "PanelPageHarness.h"

#include "app/panel/PanelSmokeTest.h"
#include "app/ui/Palette.h"
#include "support/JSONMember.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vantrop {
namespace {

using test::member;
using test::PanelPageHarness;

JSONValue at(const JSONValue& array, qsizetype index)
{
    const OptionalRef<JSONValue> found = array.element(index);
    return found ? *found : JSONValue();
}

qsizetype length(const JSONValue& value)
{
    return value.arrayValue() ? qsizetype(value.arrayValue()->size()) : -1;
}

bool drawn(PanelPageHarness& page)
{
    return page.waitUntil(u"root.querySelector('[data-part=translation]')"_s) &&
           page.waitUntil(u"root.querySelector('[data-dimension=meaning]')"_s);
}

TEST(PanelPage, LoadDrawsTheEntry)
{
    struct Case {
        const char* name;
        PanelLoad load;
        QString termType;   // the kind label the page shows
        bool wordsLookedUp; // "qz:lookupBatch" for the words of a sentence
        bool grammarShown;
    };
    const Case cases[] = {
        {"sentence", test::sentenceLoad(), u"sentence"_s, true, false},
        {"word", test::sentenceLoad(u"indemnify"_s), u"word"_s, false, false},
        {"grammar record", test::grammarLoad(), u"sentence"_s, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelPageHarness page;
        ASSERT_TRUE(page.panel);
        page.panel->load(c.load, PanelPageHarness::settings(), false);
        ASSERT_TRUE(drawn(page));
        EXPECT_EQ(page.textOf(u"[data-part=term]"_s), c.load.sentence);
        EXPECT_EQ(page.textOf(u"[data-part=translation]"_s), u"⟦译 "_s + c.load.sentence);
        EXPECT_EQ(page.textOf(u".qz-kind"_s), c.termType);
        EXPECT_TRUE(page.textOf(u"[data-dimension=meaning] p"_s).startsWith(u"⟦What it means"_s));
        // What the application's self-test looks for.
        const std::optional<QVariant> probe =
            page.js(u"!!document.getElementById('host').shadowRoot.querySelector('.qz-panel .qz-pbody')"_s);
        ASSERT_TRUE(probe);
        EXPECT_EQ(*probe, QVariant(true));

        const std::optional<JSONValue> translate = page.waitForRequest(u"qz:translate"_s);
        ASSERT_TRUE(translate);
        EXPECT_EQ(member(*translate, "text"), JSONValue(c.load.sentence));
        const std::optional<JSONValue> lookup = page.waitForRequest(u"qz:lookupEntry"_s);
        ASSERT_TRUE(lookup);
        EXPECT_EQ(member(*lookup, "termType"), JSONValue(c.termType));
        const std::optional<JSONValue> explain = page.waitForRequest(u"qz:aiExplain"_s);
        ASSERT_TRUE(explain);
        EXPECT_EQ(member(*explain, "termType"), JSONValue(c.termType));
        EXPECT_EQ(length(member(*explain, "dimensions")), 4);
        EXPECT_EQ(!page.requestsOf(u"qz:lookupBatch"_s).empty(), c.wordsLookedUp);
        EXPECT_EQ(page.waitUntil(u"root.querySelector('[data-part=grammar]')"_s, std::chrono::milliseconds(300)),
                  c.grammarShown);
    }
}

// Each control of the page, pressed through the DOM, sends its request with the fields the bridge reads.
TEST(PanelPage, EachControlReachesTheBridge)
{
    using Steps = std::function<bool(PanelPageHarness&)>;
    using Check = std::function<void(const JSONValue&)>;
    struct Case {
        const char* name;
        PanelLoad load;
        std::map<QString, QString> replies;
        Steps steps;
        QString type; // the request the last step sends
        size_t count; // how many of that type by then
        Check check;
    };
    const QString sentence = test::pageSentence;
    const Case cases[] = {
        {"listen",
         test::sentenceLoad(),
         {},
         [](auto& p) { return p.click(u"[data-action=speak]"_s); },
         u"qz:speak"_s,
         1,
         [&](const JSONValue& r) { EXPECT_EQ(member(r, "text"), JSONValue(sentence)); }},
        {"save the sentence",
         test::sentenceLoad(),
         {},
         [](auto& p) { return p.click(u"[data-action=save]"_s); },
         u"qz:saveMarks"_s,
         1,
         [&](const JSONValue& r) {
             EXPECT_EQ(member(r, "sentence"), JSONValue(sentence));
             EXPECT_EQ(length(member(r, "items")), 0);
             EXPECT_EQ(member(r, "translation"), JSONValue(u"⟦译 "_s + sentence));
         }},
        {"mark a word for its sense",
         test::sentenceLoad(),
         {},
         [](auto& p) { return p.click(u"[data-word=supplier]"_s); },
         u"qz:contextSense"_s,
         1,
         [&](const JSONValue& r) {
             EXPECT_EQ(member(r, "term"), JSONValue("supplier"));
             EXPECT_EQ(member(r, "context"), JSONValue(sentence));
         }},
        {"save the marked words",
         test::sentenceLoad(),
         {},
         [](auto& p) {
             return p.click(u"[data-word=supplier]"_s) && p.waitUntil(u"root.querySelector('[data-part=sense]')"_s) &&
                    p.click(u"[data-action=save]"_s);
         },
         u"qz:saveMarks"_s,
         1,
         [](const JSONValue& r) {
             ASSERT_EQ(length(member(r, "items")), 1);
             const JSONValue item = at(member(r, "items"), 0);
             EXPECT_EQ(member(item, "text"), JSONValue("supplier"));
             EXPECT_EQ(member(item, "type"), JSONValue("word"));
             EXPECT_EQ(member(item, "fromLibrary"), JSONValue(true)); // the batch look-up knew it
             EXPECT_EQ(member(item, "translation"), JSONValue("供应商"));
         }},
        {"save as a note",
         test::sentenceLoad(),
         {},
         [](auto& p) { return p.click(u"[data-action=quick-save]"_s); },
         u"qz:quickSave"_s,
         1,
         [&](const JSONValue& r) { EXPECT_EQ(member(r, "text"), JSONValue(sentence)); }},
        {"add to listening",
         test::sentenceLoad(),
         {},
         [](auto& p) {
             return p.click(u"[data-action=mark-listen]"_s) &&
                    p.waitUntil(u"root.querySelector('[data-part=listened]')"_s);
         },
         u"qz:markListen"_s,
         1,
         [&](const JSONValue& r) { EXPECT_EQ(at(member(r, "texts"), 0), JSONValue(sentence)); }},
        {"change the categories",
         test::sentenceLoad(),
         {},
         [](auto& p) {
             return p.click(u"[data-action=save]"_s) && p.click(u"[data-action=categories]"_s) &&
                    p.click(u"[data-category='%1']"_s.arg(test::pageTravelId)) &&
                    p.click(u"[data-action=apply-categories]"_s) &&
                    p.waitUntil(u"root.querySelector('[data-part=saved]').textContent.includes('Saved to Travel')"_s);
         },
         u"qz:setEntryCategories"_s,
         1,
         [](const JSONValue& r) {
             EXPECT_EQ(member(r, "entryId"), JSONValue(test::pageEntryId));
             EXPECT_EQ(member(r, "categoryIds"), JSONValue(JSONArray{JSONValue(test::pageTravelId)}));
             EXPECT_EQ(member(r, "source"), JSONValue("user"));
         }},
        {"suggested categories",
         test::sentenceLoad(),
         {},
         [](auto& p) {
             return p.click(u"[data-action=save]"_s) && p.click(u"[data-action=suggest]"_s) &&
                    p.waitForRequest(u"qz:suggestCategories"_s) && p.click(u"[data-action=apply-categories]"_s);
         },
         u"qz:setEntryCategories"_s,
         1,
         [](const JSONValue& r) {
             EXPECT_EQ(member(r, "categoryIds"), JSONValue(JSONArray{JSONValue(test::pageTravelId)}));
             EXPECT_EQ(member(r, "source"), JSONValue("ai"));
         }},
        {"send the queued saves",
         test::sentenceLoad(),
         {{u"qz:saveMarks"_s, uR"({"ok":true,"data":{"queued":true}})"_s}},
         [](auto& p) {
             return p.click(u"[data-action=save]"_s) && p.click(u"[data-action=flush]"_s) &&
                    p.waitUntil(u"root.querySelector('[data-part=flushed]')"_s);
         },
         u"qz:flushQueue"_s,
         1,
         [](const JSONValue& r) { EXPECT_EQ(member(r, "type"), JSONValue("qz:flushQueue")); }},
        {"save a related phrase",
         test::sentenceLoad(),
         {},
         [](auto& p) { return p.click(u"[data-related='indemnify against']"_s); },
         u"qz:saveRelated"_s,
         1,
         [&](const JSONValue& r) {
             EXPECT_EQ(member(r, "parentTerm"), JSONValue(sentence));
             EXPECT_EQ(member(r, "parentType"), JSONValue("sentence"));
             EXPECT_EQ(member(r, "childText"), JSONValue("indemnify against"));
             EXPECT_EQ(member(r, "childType"), JSONValue("phrase"));
         }},
        {"sum up the explanation",
         test::sentenceLoad(),
         {},
         [](auto& p) { return p.click(u"[data-action=distill]"_s); },
         u"qz:aiDistill"_s,
         1,
         [](const JSONValue& r) {
             const JSONValue sections = JSONParser::parse(member(r, "sectionsJson").stringValue().value_or(u""_s));
             EXPECT_EQ(member(sections, "synonyms"), JSONValue(JSONArray{JSONValue("compensate")}));
             EXPECT_EQ(member(r, "locale"), JSONValue("en"));
         }},
        {"save the key points for listening",
         test::sentenceLoad(),
         {},
         [](auto& p) {
             return p.click(u"[data-action=distill]"_s) && p.click(u"[data-distill-listen='0']"_s) &&
                    p.click(u"[data-action=distill-save]"_s);
         },
         u"qz:distillSave"_s,
         1,
         [&](const JSONValue& r) {
             const JSONValue item = at(member(r, "items"), 0);
             EXPECT_EQ(member(item, "term"), JSONValue("indemnify"));
             EXPECT_EQ(member(item, "listen"), JSONValue(true));
             EXPECT_TRUE(member(item, "sections").isObject());
             EXPECT_EQ(member(r, "citation"), JSONValue(sentence));
         }},
        {"ask a follow-up, then the suggested one",
         test::sentenceLoad(),
         {},
         [](auto& p) {
             return drawn(p) && p.typeAndSubmit(u"followup"_s, u"Why shall?"_s) &&
                    p.waitForRequest(u"qz:aiFollowup"_s) && p.click(u"[data-action=next-question]"_s);
         },
         u"qz:aiFollowup"_s,
         2,
         [](const JSONValue& r) {
             EXPECT_EQ(member(r, "question"), JSONValue("Can you give another example?"));
             const JSONValue thread = member(r, "thread");
             ASSERT_EQ(length(thread), 2);
             EXPECT_EQ(member(at(thread, 0), "content"), JSONValue("Why shall?"));
             EXPECT_EQ(member(at(thread, 1), "role"), JSONValue("assistant"));
             EXPECT_TRUE(member(r, "sectionsJson").isString());
         }},
        {"ask about a grammar change",
         test::grammarLoad(),
         {},
         [](auto& p) { return p.click(u"[data-choose='1']"_s) && p.typeAndSubmit(u"grammar"_s, u"Why a capital?"_s); },
         u"qz:grammarAsk"_s,
         1,
         [](const JSONValue& r) {
             EXPECT_EQ(member(r, "question"), JSONValue("Why a capital?"));
             EXPECT_EQ(member(r, "focus"), JSONValue(JSONArray{JSONValue(1)}));
             EXPECT_EQ(length(member(member(r, "record"), "items")), 2);
         }},
        {"keep the grammar as notes",
         test::grammarLoad(),
         {},
         [](auto& p) { return p.click(u"[data-choose='2']"_s) && p.click(u"[data-action=grammar-keep]"_s); },
         u"qz:writingSave"_s,
         1,
         [](const JSONValue& r) {
             EXPECT_EQ(member(r, "id"), JSONValue("0190a1b2-0000-7000-8000-00000000f001"));
             EXPECT_EQ(member(r, "draft"), JSONValue("i will recieve it."));
             EXPECT_EQ(member(r, "chosen"), JSONValue(JSONArray{JSONValue(2)}));
             EXPECT_EQ(length(member(r, "points")), 1);
             EXPECT_FALSE(r.member(u"client"_s)); // the bridge adds it
         }},
        {"keep again appends to the record",
         test::grammarLoad(),
         {},
         [](auto& p) {
             return p.click(u"[data-action=grammar-keep]"_s) &&
                    p.waitUntil(u"root.querySelector('[data-part=kept]')"_s) &&
                    p.typeAndSubmit(u"grammar"_s, u"And the spelling?"_s) && p.waitForRequest(u"qz:grammarAsk"_s) &&
                    p.waitUntil(u"root.querySelectorAll('.qz-msg').length == 2"_s) &&
                    p.click(u"[data-action=grammar-keep]"_s);
         },
         u"qz:writingAppend"_s,
         1,
         [](const JSONValue& r) {
             EXPECT_EQ(member(r, "recordId"), JSONValue("0190a1b2-0000-7000-8000-00000000f001"));
             EXPECT_EQ(length(member(r, "messages")), 2); // only what the record lacks
             EXPECT_EQ(length(member(r, "points")), 1);
         }},
        {"retry a failed translation",
         test::sentenceLoad(),
         {{u"qz:translate"_s, uR"({"ok":false,"error":"Cannot reach the server.","code":"NETWORK"})"_s}},
         [](auto& p) {
             return p.waitUntil(u"root.querySelector('.qz-error').textContent == 'Cannot reach the server.'"_s) &&
                    p.click(u"[data-action=retry-translate]"_s);
         },
         u"qz:translate"_s,
         2,
         [&](const JSONValue& r) { EXPECT_EQ(member(r, "text"), JSONValue(sentence)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelPageHarness page(c.replies);
        ASSERT_TRUE(page.panel);
        page.panel->load(c.load, PanelPageHarness::settings(), false);
        ASSERT_TRUE(page.waitForRequest(u"qz:translate"_s));
        ASSERT_TRUE(c.steps(page));
        const std::optional<JSONValue> request = page.waitForRequest(c.type, c.count);
        ASSERT_TRUE(request);
        c.check(*request);
    }
}

TEST(PanelPage, SignInAskedForByAFailureAndTakenUpAfterwards)
{
    const std::map<QString, QString> replies{
        {u"qz:translate"_s, uR"({"ok":false,"error":"Please sign in to continue.","needLogin":true})"_s}};
    PanelPageHarness page(replies);
    ASSERT_TRUE(page.panel);
    page.panel->load(test::sentenceLoad(), PanelPageHarness::settings(), false);
    ASSERT_TRUE(page.click(u"[data-action=sign-in]"_s));
    EXPECT_TRUE(test::runUntil([&] { return page.loginRequests == 1; }));
    EXPECT_EQ(page.textOf(u"[data-part=sign-in] span"_s), u"Please sign in to continue."_s);

    page.setReply(u"qz:translate"_s, uR"({"ok":true,"data":{"translated":"⟦好","termType":"sentence"}})"_s);
    page.panel->send(u"loggedIn"_s, JSONValue());
    ASSERT_TRUE(page.waitForRequest(u"qz:translate"_s, 2));
    EXPECT_TRUE(page.waitUntil(u"root.querySelector('[data-part=translation]')?.textContent == '⟦好'"_s));
    EXPECT_TRUE(page.waitUntil(u"!root.querySelector('[data-part=sign-in]')"_s));
}

// A slow answer for the previous load must not land in the entry of the next one.
TEST(PanelPage, AnswersForAnEarlierLoadAreDropped)
{
    PanelPageHarness page;
    ASSERT_TRUE(page.panel);
    page.delayFor(u"first"_s, std::chrono::milliseconds(800));
    page.panel->load(test::sentenceLoad(u"first"_s), PanelPageHarness::settings(), false);
    ASSERT_TRUE(page.waitForRequest(u"qz:translate"_s));
    page.panel->load(test::sentenceLoad(u"second"_s), PanelPageHarness::settings(), false);
    ASSERT_TRUE(page.waitUntil(u"root.querySelector('[data-part=translation]')?.textContent == '⟦译 second'"_s));
    test::runUntil([] { return false; }, std::chrono::milliseconds(1200)); // the first answer arrives meanwhile
    EXPECT_EQ(page.textOf(u"[data-part=term]"_s), u"second"_s);
    EXPECT_EQ(page.textOf(u"[data-part=translation]"_s), u"⟦译 second"_s);
    EXPECT_EQ(page.requestsOf(u"qz:lookupEntry"_s).size(), 1u); // the first load's chain stopped
}

// The settings come in the short form of the self-test and the full form of the bridge; both are taken.
TEST(PanelPage, SettingsInEitherForm)
{
    struct Case {
        const char* name;
        QString settings;
        bool etymology;   // the section shows
        bool saveControl; // the library controls show (not in the work mode)
        QString lang;     // of the texts shown: English for a language without texts of its own
    };
    const Case cases[] = {
        {"four keys",
         uR"({"apiBaseUrl":"https://a.invalid","translateMode":"click","explainDetailLevel":"brief",)"
         uR"("visibleDimensions":["meaning"]})"_s,
         false, true, u"en"_s},
        {"seven keys, learning",
         uR"({"apiBaseUrl":"https://a.invalid","translateMode":"click",)"
         uR"("explainDetailLevel":"medium","visibleDimensions":["meaning","etymology"],)"
         uR"("usageMode":"learning","uiLanguage":"en","nativeLanguage":"zh-Hans"})"_s,
         true, true, u"en"_s},
        {"seven keys, work",
         uR"({"apiBaseUrl":"https://a.invalid","translateMode":"click",)"
         uR"("explainDetailLevel":"medium","visibleDimensions":["etymology"],)"
         uR"("usageMode":"work","uiLanguage":"fr","nativeLanguage":"fr"})"_s,
         true, false, u"en"_s},
        {"wrong kinds", uR"({"visibleDimensions":"meaning","usageMode":3,"uiLanguage":null})"_s, true, true, u"en"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelPageHarness page;
        ASSERT_TRUE(page.panel);
        page.panel->load(test::sentenceLoad(), JSONParser::parse(c.settings), false);
        ASSERT_TRUE(page.waitUntil(u"root.querySelector('[data-part=explain] .qz-section')"_s));
        EXPECT_EQ(page.waitUntil(u"root.querySelector('[data-dimension=etymology]')"_s, std::chrono::milliseconds(200)),
                  c.etymology);
        EXPECT_EQ(page.waitUntil(u"root.querySelector('[data-action=save]')"_s, std::chrono::milliseconds(200)),
                  c.saveControl);
        EXPECT_EQ(page.js(u"document.documentElement.lang"_s).value_or(QVariant()).toString(), c.lang);
    }
}

TEST(PanelPage, ThemeAndSettingsChangeWithoutAReload)
{
    PanelPageHarness page;
    ASSERT_TRUE(page.panel);
    page.panel->load(test::sentenceLoad(), PanelPageHarness::settings(), false);
    ASSERT_TRUE(drawn(page));
    page.js(u"window.stillTheSamePage = true"_s);
    const QString windowColour = u"getComputedStyle(root.querySelector('.qz-panel')).backgroundColor"_s;
    EXPECT_EQ(page.inRoot(u"return "_s + windowColour).value_or(QVariant()).toString(), u"rgb(255, 255, 255)"_s);

    page.panel->send(u"theme"_s, JSONParser::parse("{\"dark\":true}"));
    EXPECT_TRUE(page.waitUntil(windowColour + u" == 'rgb(22, 26, 33)'"_s));
    page.panel->send(u"settings"_s,
                     JSONParser::parse(R"({"apiBaseUrl":"https://a.invalid","translateMode":"click",)"
                                       R"("explainDetailLevel":"medium","visibleDimensions":["synonyms"],)"
                                       R"("usageMode":"work","uiLanguage":"de","nativeLanguage":"de"})"));
    EXPECT_TRUE(page.waitUntil(u"!root.querySelector('[data-dimension=meaning]') && "
                               u"root.querySelector('[data-dimension=synonyms]') && "
                               u"!root.querySelector('[data-action=save]')"_s));
    // German has no texts of its own: the page stays English and says so.
    EXPECT_EQ(page.js(u"document.documentElement.lang"_s).value_or(QVariant()).toString(), u"en"_s);
    EXPECT_EQ(page.textOf(u"[data-part=followup] .qz-card-title"_s), u"Ask a follow-up"_s);
    page.panel->send(u"theme"_s, JSONParser::parse("{\"dark\":false}"));
    EXPECT_TRUE(page.waitUntil(windowColour + u" == 'rgb(255, 255, 255)'"_s));

    EXPECT_EQ(page.js(u"window.stillTheSamePage === true"_s).value_or(QVariant()), QVariant(true));
    EXPECT_EQ(page.requestsOf(u"qz:translate"_s).size(), 1u);
}

TEST(PanelPage, GrammarFocusAndToastEvents)
{
    PanelPageHarness page;
    ASSERT_TRUE(page.panel);
    page.panel->load(test::grammarLoad(), PanelPageHarness::settings(), false);
    ASSERT_TRUE(page.waitUntil(u"root.querySelector('[data-change=\"2\"]')"_s));
    const QString focused = u"[...root.querySelectorAll('.qz-change.qz-focus')].map(e => e.dataset.change).join()"_s;
    struct Case {
        const char* name;
        const char* data;
        QString focused;
    };
    const Case cases[] = {
        {"one number", "2", u"2"_s},
        {"a list", "[1,2]", u"1,2"_s},
        {"numbers the record lacks", "[7]", u""_s},
        {"not a number", "\"1\"", u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.panel->send(u"grammarFocus"_s, JSONParser::parse(c.data));
        EXPECT_TRUE(page.waitUntil(focused + u" == "_s + PanelPageHarness::jsString(c.focused)));
    }
    page.panel->send(u"toast"_s, JSONValue(u"Pinned, so the bubble stays while you ask"_s));
    EXPECT_TRUE(page.waitUntil(
        u"!root.querySelector('.qz-toast').hidden && "
        u"root.querySelector('.qz-toast').textContent == 'Pinned, so the bubble stays while you ask'"_s));
}

// The page's own policy lets nothing but its own files run or load: no inline script, no frame, no remote request.
TEST(PanelPage, PolicyRefusesWhatThePageDoesNotServe)
{
    struct Case {
        const char* name;
        QString attempt; // run in the page; a refusal shows as a policy violation of `directive`
        QString directive;
    };
    const Case cases[] = {
        {"an inline script",
         u"const s = document.createElement('script'); s.textContent = 'window.ran = true'; "
         u"document.body.append(s);"_s,
         u"script-src-elem"_s},
        {"a remote script",
         u"const s = document.createElement('script'); s.src = 'https://example.com/x.js'; "
         u"document.body.append(s);"_s,
         u"script-src-elem"_s},
        {"a frame of the page itself",
         u"const f = document.createElement('iframe'); "
         u"f.src = 'vantrop-panel://app/index.html'; document.body.append(f);"_s,
         u"frame-src"_s},
        {"a request to a server", u"fetch('https://example.com/').catch(() => {});"_s, u"connect-src"_s},
        {"a remote style sheet",
         u"const l = document.createElement('link'); l.rel = 'stylesheet'; "
         u"l.href = 'https://example.com/x.css'; document.head.append(l);"_s,
         u"style-src-elem"_s},
    };
    PanelPageHarness page;
    ASSERT_TRUE(page.panel);
    page.panel->load(test::sentenceLoad(), PanelPageHarness::settings(), false);
    ASSERT_TRUE(page.waitUntil(u"root.querySelector('[data-part=term]')"_s));
    page.js(u"window.refused = []; document.addEventListener('securitypolicyviolation', "
            u"(e) => window.refused.push(e.effectiveDirective)); true"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.js(u"window.refused = []; "_s + c.attempt + u" true"_s);
        EXPECT_TRUE(page.waitUntil(u"window.refused.includes(%1)"_s.arg(PanelPageHarness::jsString(c.directive))))
            << page.js(u"window.refused.join()"_s).value_or(QVariant()).toString().toStdString();
    }
    EXPECT_EQ(page.js(u"window.ran === true"_s).value_or(QVariant()), QVariant(false));
}

// Outside text (the entry, a translation, a server's error) is drawn as text: markup in it makes no element.
TEST(PanelPage, OutsideTextIsDrawnAsText)
{
    const QString hostile = uR"(<img src="x" onerror="window.ran = true"><b>bold</b> &amp; <)"_s;
    const QString quoted = uR"(<img src=\"x\" onerror=\"window.ran = true\"><b>bold</b> &amp; <)"_s;
    struct Case {
        const char* name;
        QString reply; // of qz:translate
        QString part;  // the element that shows the text
    };
    const Case cases[] = {
        {"the entry", uR"({"ok":true,"data":{"translated":"fine","termType":"sentence"}})"_s, u"[data-part=term]"_s},
        {"a translation", uR"({"ok":true,"data":{"translated":")"_s + quoted + uR"(","termType":"sentence"}})"_s,
         u"[data-part=translation]"_s},
        {"an error with an unknown code", uR"({"ok":false,"error":")"_s + quoted + uR"(","code":"NEVER_SEEN"})"_s,
         u".qz-error"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelPageHarness page(std::map<QString, QString>{{u"qz:translate"_s, c.reply}});
        ASSERT_TRUE(page.panel);
        page.panel->load(test::sentenceLoad(hostile), PanelPageHarness::settings(), false);
        ASSERT_TRUE(page.waitUntil(u"root.querySelector(%1)?.textContent == %2"_s.arg(
            PanelPageHarness::jsString(c.part), PanelPageHarness::jsString(hostile))))
            << page.textOf(c.part).toStdString();
        EXPECT_EQ(page.js(u"!!document.getElementById('host').shadowRoot.querySelector('.qz-panel img, .qz-panel b')"_s)
                      .value_or(QVariant()),
                  QVariant(false));
        EXPECT_EQ(page.js(u"window.ran === true"_s).value_or(QVariant()), QVariant(false));
    }
}

// The application's self-test over the page as installed: it mounts, and asks for what a load needs.
TEST(PanelPage, TheSelfTestFindsThePageMounted)
{
    qunsetenv("VANTROP_SMOKE_DIR");
    QQmlEngine engine;
    EXPECT_EQ(waitFor(runPanelSmokeTest(engine), std::chrono::seconds(40)),
              u"panel=ok requests=qz:translate,qz:lookupBatch,qz:lookupEntry,qz:aiExplain"_s);
}

// The page's colours are the kit's palette, in both appearances.
TEST(PanelPage, ColoursAreTheKitPalette)
{
    struct Case {
        const char* property;
        const Palette::Color* color;
    };
    const Case cases[] = {
        {"--text", &Palette::text},
        {"--text-secondary", &Palette::textSecondary},
        {"--text-muted", &Palette::textMuted},
        {"--accent", &Palette::accent},
        {"--accent-soft", &Palette::accentSoft},
        {"--window", &Palette::window},
        {"--card", &Palette::card},
        {"--border", &Palette::border},
        {"--border-strong", &Palette::borderStrong},
        {"--subtle", &Palette::subtle},
        {"--input-fill", &Palette::inputFill},
        {"--error", &Palette::error},
        {"--saved", &Palette::saved},
        {"--saved-soft", &Palette::savedSoft},
        {"--warning-soft", &Palette::warningSoft},
        {"--button-primary", &Palette::buttonPrimary},
        {"--button-primary-text", &Palette::buttonPrimaryText},
        {"--button-secondary", &Palette::buttonSecondary},
        {"--button-secondary-border", &Palette::buttonSecondaryBorder},
        {"--mark-fill", &Palette::markFill},
        {"--focus-border", &Palette::focusBorder},
    };
    PanelPageHarness page;
    ASSERT_TRUE(page.panel);
    page.panel->load(test::sentenceLoad(), PanelPageHarness::settings(), false);
    ASSERT_TRUE(page.waitUntil(u"root.querySelector('[data-part=term]')"_s));
    for (const bool dark : {false, true}) {
        page.panel->send(u"theme"_s, JSONValue::object({{u"dark"_s, dark}}));
        ASSERT_TRUE(page.waitUntil(u"root.host.dataset.theme == '%1'"_s.arg(dark ? u"dark"_s : u"light"_s)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.property) + (dark ? " dark" : " light"));
            // The property as a colour the engine resolved: rgb(r, g, b) or rgba(r, g, b, a).
            const QString text = page.inRoot(u"const probe = document.createElement('i'); root.append(probe); "
                                             u"probe.style.color = 'var(%1)'; const c = getComputedStyle(probe).color; "
                                             u"probe.remove(); return c;"_s.arg(QLatin1StringView(c.property)))
                                     .value_or(QVariant())
                                     .toString();
            const QColor expected = dark ? c.color->dark.color() : c.color->light.color();
            QString inside = text;
            inside.remove(u"rgba("_s).remove(u"rgb("_s).remove(u')');
            const QStringList parts = inside.split(u',');
            ASSERT_GE(parts.size(), 3) << text.toStdString();
            EXPECT_NEAR(parts[0].trimmed().toDouble(), expected.red(), 0.5) << text.toStdString();
            EXPECT_NEAR(parts[1].trimmed().toDouble(), expected.green(), 0.5) << text.toStdString();
            EXPECT_NEAR(parts[2].trimmed().toDouble(), expected.blue(), 0.5) << text.toStdString();
            EXPECT_NEAR(parts.size() > 3 ? parts[3].trimmed().toDouble() : 1.0, expected.alphaF(), 0.01)
                << text.toStdString();
        }
    }
}

TEST(PanelPage, TextsFollowTheInterfaceLanguageWithoutAReload)
{
    struct Case {
        const char* name;
        QString uiLanguage;
        QString title; // of the follow-up card
        QString lang;
    };
    const Case cases[] = {
        {"English", u"en"_s, u"Ask a follow-up"_s, u"en"_s},
        {"the pseudo-locale", u"qps"_s, u"［Ášk á föllöw-üp······］"_s, u"en"_s},
        {"a language without texts", u"de"_s, u"Ask a follow-up"_s, u"en"_s},
        {"a tag that is not canonical", u"EN-us"_s, u"Ask a follow-up"_s, u"en"_s},
    };
    PanelPageHarness page;
    ASSERT_TRUE(page.panel);
    page.panel->load(test::sentenceLoad(), PanelPageHarness::settings(), false);
    ASSERT_TRUE(drawn(page));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.panel->send(u"settings"_s, PanelPageHarness::settings(uR"(,"uiLanguage":")"_s + c.uiLanguage + u"\""_s));
        EXPECT_TRUE(page.waitUntil(u"root.querySelector('[data-part=followup] .qz-card-title').textContent == '"_s +
                                   c.title + u"'"_s))
            << page.textOf(u"[data-part=followup] .qz-card-title"_s).toStdString();
        EXPECT_EQ(page.js(u"document.documentElement.lang"_s).value_or(QVariant()).toString(), c.lang);
    }
}

} // namespace
} // namespace vantrop
