// Renders the grammar notes on every page (loading, signed out, failed, empty, the lists, the point and record
// pages, the armed delete, a delete running, the notice) into PNG contact sheets (build/snapshots/notes-light.png
// and -dark.png), and checks that each control reaches the model and, through it, the source.
#include "FakeGrammarNotesSource.h"
#include "app/notes/GrammarNotesModel.h"
#include "app/ui/Appearance.h"
#include "core/api/ApiError.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

// The notes as the sidebar shows them: a fixed width, and a height that shows the whole page unless the test
// fixes one.
const QString notesView = QStringLiteral(R"(import QtQuick
import Vantrop.Notes
GrammarNotesView {
    property int fixedHeight: 0
    width: 360
    height: fixedHeight > 0 ? fixedHeight : Math.max(280, implicitHeight)
}
)");

const QUuid articleId = QUuid::fromString(QStringLiteral("0f6a7c1e-3b1d-4c55-9a7e-1d2f3a4b5c61"));
const QUuid agreementId = QUuid::fromString(QStringLiteral("0f6a7c1e-3b1d-4c55-9a7e-1d2f3a4b5c62"));
const QUuid tenseId = QUuid::fromString(QStringLiteral("0f6a7c1e-3b1d-4c55-9a7e-1d2f3a4b5c63"));
const QUuid emailRecordId = QUuid::fromString(QStringLiteral("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c41"));
const QUuid chatRecordId = QUuid::fromString(QStringLiteral("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c42"));

QDateTime at(int month, int day)
{
    return QDateTime(QDate(2026, month, day), QTime(9, 30), QTimeZone::utc());
}

GrammarPointSummary point(QUuid id, const char* title, const char* category, qint64 occurrences,
                          std::optional<QString> rule, std::optional<QDateTime> lastSeen)
{
    GrammarPointSummary p;
    p.id = id;
    p.title = QString::fromUtf8(title);
    p.category = QString::fromUtf8(category);
    p.occurrences = occurrences;
    p.rule = rule;
    p.lastSeenAt = lastSeen;
    p.createdAt = at(10, 1);
    return p;
}

QList<GrammarPointSummary> somePoints()
{
    return {
        point(articleId, "\"an\" before a vowel sound", "article", 3,
              QStringLiteral("Use \"an\" before words that begin with a vowel sound."), at(12, 14)),
        point(agreementId, "Third person -s", "agreement", 5, QStringLiteral("He, she and it take the -s form."),
              at(12, 18)),
        // A blank rule and no last-seen date: neither row is shown.
        point(tenseId, "Past tense after \"yesterday\"", "tense", 1, QStringLiteral("   "), std::nullopt),
    };
}

WritingRecordSummary recordSummary(QUuid id, const char* output, const char* scene, std::optional<QString> host,
                                   qint64 corrections, qint64 asked)
{
    WritingRecordSummary r;
    r.id = id;
    r.output = QString::fromUtf8(output);
    r.draft = r.output;
    r.scene = QString::fromUtf8(scene);
    r.app = QStringLiteral("Thunderbird");
    r.host = host;
    r.corrections = corrections;
    r.asked = asked;
    r.createdAt = at(12, 18);
    return r;
}

QList<WritingRecordSummary> someRecords()
{
    return {
        recordSummary(emailRecordId,
                      "Dear Anna, thank you for the quick reply. I have attached the report, and I will send the "
                      "figures for the third quarter as soon as the team has checked them once more. Best wishes, "
                      "Tom",
                      "email", std::nullopt, 4, 1),
        recordSummary(chatRecordId, "She goes to school every day.", "chat", QStringLiteral("chat.example.org"), 1, 0),
    };
}

GrammarPointDetail pointDetail()
{
    GrammarPointDetail d;
    d.point = somePoints()[0];
    d.sections = JSONParser::parse(R"({"rule": "Use \"an\" before a vowel sound, whatever the spelling.",
        "examples": ["an apple", "an hour", "a university"],
        "contrast": "\"a\" comes before a consonant sound: a house, a one-way street.",
        "notes": [{"text": "Watch words with a silent h.", "at": "2026-12-14T09:30:00.123456Z"},
                  {"text": "", "at": "2026-12-15"}]})");
    GrammarOccurrence first;
    first.recordId = emailRecordId;
    first.from = QStringLiteral("a");
    first.to = QStringLiteral("an");
    first.sentence = QStringLiteral("I ate a apple.");
    first.correctedSentence = QStringLiteral("I ate an apple.");
    first.host = QStringLiteral("mail.example.org");
    first.at = at(12, 14);
    GrammarOccurrence second;
    second.recordId = chatRecordId;
    second.from = QStringLiteral("a hour");
    second.asked = true;
    second.app = QStringLiteral("Slack");
    second.at = at(12, 10);
    d.history = {first, second};
    return d;
}

JSONValue recordJson()
{
    return JSONParser::parse(R"({"id": "5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c41", "createdAt": "2026-12-18T09:30:00Z",
        "scene": "email", "app": "Thunderbird", "host": null,
        "draft": "Dear Anna, thank you for the quick reply. I has attached the report.",
        "output": "Dear Anna, thank you for the quick reply. I have attached the report.",
        "meaning": "Thanks Anna for answering quickly; the report is attached.",
        "items": [{"ordinal": 1, "from": "has", "to": "have", "kind": "grammar", "note": "\"I\" takes \"have\".",
                   "asked": true},
                  {"from": "", "to": "the", "kind": "article"},
                  {"ordinal": 4, "from": "very", "to": "", "kind": "style", "note": ""}],
        "messages": [{"role": "user", "content": "Why not \"has\"?"},
                     {"role": "assistant", "content": "With \"I\" the verb takes its base form: I have, you have."},
                     {"role": "User", "content": "Thanks!"}]})");
}

WritingStats someStats()
{
    WritingStats s;
    s.days = 30;
    s.checks = 12;
    s.words = 840;
    s.errors = 20;
    s.errorsPer100Words = 2.345;
    s.categories = {{QStringLiteral("article"), 9},
                    {QStringLiteral("agreement"), 6},
                    {QStringLiteral("tense"), 3},
                    {QStringLiteral("spelling"), 2}};
    return s;
}

// A model over a scripted source, with the sign-in state and the sign-in requests the view can change.
struct Notes {
    test::FakeGrammarNotesSource source;
    bool signedIn = true;
    int signIns = 0;
    GrammarNotesModel model{source, [this] { return signedIn; }, [this] { ++signIns; }};

    Notes()
    {
        source.pointsAnswer = [] { return Paged<GrammarPointSummary>{somePoints(), 3}; };
        source.recordsAnswer = [] { return Paged<WritingRecordSummary>{someRecords(), 2}; };
        source.pointAnswer = [] { return pointDetail(); };
        source.recordAnswer = [] { return recordJson(); };
        source.statsAnswer = [] { return someStats(); };
    }
    ~Notes()
    {
        // Nothing may still wait on the source when it goes.
        source.hold = false;
        source.releaseAll();
        test::drainEvents();
    }

    QString lastCall() const
    {
        if (source.calls.isEmpty())
            return QString();
        const auto& call = source.calls.last();
        return call.arguments.isEmpty() ? call.operation : call.operation + u' ' + call.arguments;
    }
};

void showList(Notes& n, GrammarNotesModel::Tab tab)
{
    n.model.setTab(tab);
    test::waitFor(n.model.load());
}

struct Page {
    const char* caption;
    std::function<void(Notes&)> prepare;
};

std::vector<Page> pages()
{
    return {
        {"loading",
         [](Notes& n) {
             n.source.hold = true;
             n.model.reload();
             test::drainEvents();
         }},
        {"signed out",
         [](Notes& n) {
             n.signedIn = false;
             test::waitFor(n.model.load());
         }},
        {"failed list",
         [](Notes& n) {
             n.source.pointsAnswer = []() -> Paged<GrammarPointSummary> {
                 throw ApiError(QStringLiteral("The server is busy."), 503);
             };
             test::waitFor(n.model.load());
         }},
        {"failed point",
         [](Notes& n) {
             n.source.pointAnswer = []() -> GrammarPointDetail {
                 throw ApiError(QStringLiteral("No such point."), 404);
             };
             test::waitFor(n.model.openPoint(articleId));
         }},
        {"no points",
         [](Notes& n) {
             n.source.pointsAnswer = [] { return Paged<GrammarPointSummary>{}; };
             n.source.statsAnswer = [] { return WritingStats{}; };
             showList(n, GrammarNotesModel::Tab::points);
         }},
        {"no records",
         [](Notes& n) {
             n.source.recordsAnswer = [] { return Paged<WritingRecordSummary>{}; };
             showList(n, GrammarNotesModel::Tab::records);
         }},
        {"points", [](Notes& n) { showList(n, GrammarNotesModel::Tab::points); }},
        {"records", [](Notes& n) { showList(n, GrammarNotesModel::Tab::records); }},
        {"point", [](Notes& n) { test::waitFor(n.model.openPoint(articleId)); }},
        {"record", [](Notes& n) { test::waitFor(n.model.openRecord(emailRecordId)); }},
        {"point, delete armed",
         [](Notes& n) {
             test::waitFor(n.model.openPoint(articleId));
             test::waitFor(n.model.requestDelete());
         }},
        {"record, deleting",
         [](Notes& n) {
             test::waitFor(n.model.openRecord(emailRecordId));
             test::waitFor(n.model.requestDelete());
             n.source.hold = true;
             n.model.remove();
             test::drainEvents();
         }},
        {"notice",
         [](Notes& n) {
             showList(n, GrammarNotesModel::Tab::records);
             n.model.showNotice(L::text(QStringLiteral("snack.deleted")));
         }},
    };
}

// The item and every item below it in the item tree.
QList<QQuickItem*> itemsUnder(QQuickItem* item)
{
    QList<QQuickItem*> all{item};
    for (QQuickItem* child : item->childItems())
        all += itemsUnder(child);
    return all;
}

class GrammarNotesViewTest : public ::testing::Test {
protected:
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    std::unique_ptr<QQuickView> show(Notes& notes, int fixedHeight = 0)
    {
        auto view = views.show(notesView, {{QStringLiteral("model"), QVariant::fromValue(&notes.model)},
                                           {QStringLiteral("fixedHeight"), fixedHeight}});
        test::drainEvents();
        return view;
    }

    test::QuickViews views;
};

TEST_F(GrammarNotesViewTest, RendersEveryPageInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const Page& page : pages()) {
            SCOPED_TRACE(page.caption);
            Notes notes;
            page.prepare(notes);
            auto view = show(notes);
            ASSERT_TRUE(view);
            shots.append({QString::fromLatin1(page.caption), view->grabWindow()});
            if (!isDark(appearance))
                test::expectTabReachesEveryControl(*view, page.caption);
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 5);
        const QString path = folder + (dark ? QStringLiteral("/notes-dark.png") : QStringLiteral("/notes-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

// Each control of each page, pressed as an assistive technology would, reaches the source (or the sign-in).
TEST_F(GrammarNotesViewTest, ControlsReachTheModel)
{
    const auto id = [](QUuid u) { return u.toString(QUuid::WithoutBraces); };
    const QString pointsTab = L::text(QStringLiteral("notes.tab.points"));
    const QString recordsTab = L::text(QStringLiteral("notes.tab.records"));
    const QString back = L::text(QStringLiteral("notes.back"));
    const QString sizes = QStringLiteral("category=- page=1 size=200");
    struct Case {
        const char* name;
        std::function<void(Notes&)> prepare;
        QString control;
        QString lastCall; // the source's last call after the press
        QString tab;      // the model's tab after it
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the records tab", [](Notes& n) { showList(n, GrammarNotesModel::Tab::points); }, recordsTab,
              QStringLiteral("records page=1 size=50"), QStringLiteral("records")},
             {"the points tab", [](Notes& n) { showList(n, GrammarNotesModel::Tab::records); }, pointsTab,
              QStringLiteral("points ") + sizes, QStringLiteral("points")},
             {"the tab already chosen reloads it", [](Notes& n) { showList(n, GrammarNotesModel::Tab::records); },
              recordsTab, QStringLiteral("records page=1 size=50"), QStringLiteral("records")},
             {"retry on a failed list",
              [](Notes& n) {
                  n.source.recordsAnswer = []() -> Paged<WritingRecordSummary> {
                      throw ApiError(QStringLiteral("down"), 503);
                  };
                  showList(n, GrammarNotesModel::Tab::records);
                  n.source.recordsAnswer = [] { return Paged<WritingRecordSummary>{}; };
              },
              L::text(QStringLiteral("common.retry")), QStringLiteral("records page=1 size=50"),
              QStringLiteral("records")},
             {"back on a failed point",
              [](Notes& n) {
                  n.source.pointAnswer = []() -> GrammarPointDetail { throw ApiError(QStringLiteral("gone"), 404); };
                  test::waitFor(n.model.openPoint(articleId));
              },
              L::text(QStringLiteral("action.back")), QStringLiteral("points ") + sizes, QStringLiteral("points")},
             {"a point card", [](Notes& n) { showList(n, GrammarNotesModel::Tab::points); }, somePoints()[1].title,
              QStringLiteral("point ") + id(agreementId), QStringLiteral("points")},
             {"back on the point page", [](Notes& n) { test::waitFor(n.model.openPoint(articleId)); }, back,
              QStringLiteral("points ") + sizes, QStringLiteral("points")},
             {"a history card", [](Notes& n) { test::waitFor(n.model.openPoint(articleId)); },
              QStringLiteral("I ate a apple."), QStringLiteral("record ") + id(emailRecordId),
              QStringLiteral("points")},
             {"back on the record page",
              [](Notes& n) {
                  n.model.setTab(GrammarNotesModel::Tab::records);
                  test::waitFor(n.model.openRecord(chatRecordId));
              },
              back, QStringLiteral("records page=1 size=50"), QStringLiteral("records")},
             {"the delete of an armed point",
              [](Notes& n) {
                  test::waitFor(n.model.openPoint(articleId));
                  test::waitFor(n.model.requestDelete());
              },
              L::text(QStringLiteral("notes.confirmDelete")), QStringLiteral("points ") + sizes,
              QStringLiteral("points")},
         }) {
        SCOPED_TRACE(c.name);
        Notes notes;
        c.prepare(notes);
        auto view = show(notes);
        ASSERT_TRUE(view);
        notes.source.calls.clear();
        ASSERT_TRUE(test::press(view->rootObject(), c.control)) << c.control.toStdString();
        test::runUntil([&] { return notes.model.pageView()->pageKind() != QStringLiteral("loading"); });
        test::drainEvents();
        EXPECT_EQ(notes.lastCall(), c.lastCall);
        EXPECT_EQ(notes.model.tab(), c.tab);
    }
}

TEST_F(GrammarNotesViewTest, RecordCardOpensItsRecord)
{
    Notes notes;
    showList(notes, GrammarNotesModel::Tab::records);
    auto view = show(notes);
    ASSERT_TRUE(view);
    // The card reads its place line and output; find it by the output it shows.
    const QVariantMap second = notes.model.pageView()->records().at(1).toMap();
    const QString name =
        second.value(QStringLiteral("place")).toString() + u' ' + second.value(QStringLiteral("output")).toString();
    ASSERT_TRUE(test::press(view->rootObject(), name));
    test::runUntil([&] { return notes.model.pageView()->pageKind() == QStringLiteral("record"); });
    EXPECT_EQ(notes.lastCall(), QStringLiteral("record ") + chatRecordId.toString(QUuid::WithoutBraces));
}

TEST_F(GrammarNotesViewTest, SignedOutPageAsksForTheSignIn)
{
    Notes notes;
    notes.signedIn = false;
    test::waitFor(notes.model.load());
    auto view = show(notes);
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::press(view->rootObject(), L::text(QStringLiteral("common.login"))));
    EXPECT_EQ(notes.signIns, 1);
    EXPECT_TRUE(notes.source.calls.isEmpty());
}

// The chosen tab, and only it, reads as selected to assistive technologies.
TEST_F(GrammarNotesViewTest, ChosenTabReadsAsSelected)
{
    const QString points = L::text(QStringLiteral("notes.tab.points"));
    const QString records = L::text(QStringLiteral("notes.tab.records"));
    const auto selected = [](QQuickItem* item) {
        QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return accessible && accessible->state().selected;
    };
    for (const GrammarNotesModel::Tab tab : {GrammarNotesModel::Tab::points, GrammarNotesModel::Tab::records}) {
        const bool onPoints = tab == GrammarNotesModel::Tab::points;
        SCOPED_TRACE(onPoints ? "points" : "records");
        Notes notes;
        showList(notes, tab);
        auto view = show(notes);
        ASSERT_TRUE(view);
        EXPECT_EQ(selected(test::control(view->rootObject(), points)), onPoints);
        EXPECT_EQ(selected(test::control(view->rootObject(), records)), !onPoints);
    }
}

// The first press arms (the label asks for the confirmation), the second deletes; while the delete runs the
// control is dimmed and ignores presses.
TEST_F(GrammarNotesViewTest, DeleteArmsThenDeletesOnce)
{
    Notes notes;
    test::waitFor(notes.model.openRecord(emailRecordId));
    auto view = show(notes);
    ASSERT_TRUE(view);
    QQuickItem* root = view->rootObject();
    const QString title = L::text(QStringLiteral("notes.record.delete"));
    const QString confirm = L::text(QStringLiteral("notes.confirmDelete"));
    ASSERT_TRUE(test::press(root, title));
    test::drainEvents();
    EXPECT_FALSE(test::control(root, title));
    QQuickItem* armed = test::control(root, confirm);
    ASSERT_TRUE(armed);
    EXPECT_EQ(armed->opacity(), 1.0);

    notes.source.hold = true;
    ASSERT_TRUE(test::press(root, confirm));
    test::drainEvents();
    EXPECT_EQ(notes.source.operations().count(QStringLiteral("deleteRecord")), 1);
    EXPECT_FALSE(armed->isEnabled());
    EXPECT_NEAR(armed->opacity(), 0.45, 1e-9);
    test::press(root, confirm);
    test::drainEvents();
    EXPECT_EQ(notes.source.operations().count(QStringLiteral("deleteRecord")), 1);
}

// Only cards that open something light up under the pointer and take the focus.
TEST_F(GrammarNotesViewTest, OnlyOpenableCardsAnswerThePointer)
{
    struct Case {
        const char* name;
        std::function<void(Notes&)> prepare;
        bool openable;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a history card", [](Notes& n) { test::waitFor(n.model.openPoint(articleId)); }, true},
             {"an item card", [](Notes& n) { test::waitFor(n.model.openRecord(emailRecordId)); }, false},
         }) {
        SCOPED_TRACE(c.name);
        Notes notes;
        c.prepare(notes);
        auto view = show(notes);
        ASSERT_TRUE(view);
        QQuickItem* card = nullptr;
        for (QQuickItem* item : itemsUnder(view->rootObject())) {
            if (item->property("openable").isValid() && item->isVisible() &&
                item->property("openable").toBool() == c.openable) {
                card = item;
                break;
            }
        }
        ASSERT_TRUE(card);
        const QColor before = card->property("fillColor").value<QColor>();
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
        QTest::mouseMove(view.get(), centre.toPoint());
        test::drainEvents();
        EXPECT_EQ(card->property("fillColor").value<QColor>() != before, c.openable);
        EXPECT_EQ(card->activeFocusOnTab(), c.openable);
    }
}

// A new page starts at its top, wherever the user had scrolled to.
TEST_F(GrammarNotesViewTest, NewPageScrollsToTheTop)
{
    Notes notes;
    showList(notes, GrammarNotesModel::Tab::points);
    auto view = show(notes, 200);
    ASSERT_TRUE(view);
    auto* scroll = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("notesScroll"));
    ASSERT_TRUE(scroll);
    const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
    ASSERT_GT(end, 40);
    scroll->setProperty("contentY", end);
    ASSERT_TRUE(test::press(view->rootObject(), somePoints()[2].title));
    test::runUntil([&] { return notes.model.pageView()->pageKind() == QStringLiteral("point"); });
    test::drainEvents();
    EXPECT_EQ(scroll->property("contentY").toReal(), 0);
}

// Tab to a card below the visible part of the list scrolls the card into view.
TEST_F(GrammarNotesViewTest, FocusScrollsIntoView)
{
    Notes notes;
    showList(notes, GrammarNotesModel::Tab::points);
    auto view = show(notes, 200);
    ASSERT_TRUE(view);
    auto* scroll = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("notesScroll"));
    ASSERT_TRUE(scroll);
    const QString last = somePoints()[2].title;
    view->requestActivate();
    test::drainEvents();
    QQuickItem* focused = nullptr;
    for (int press = 0; press < 8 && !(focused && test::accessibleName(focused) == last); ++press) {
        QTest::keyClick(view.get(), Qt::Key_Tab);
        focused = view->activeFocusItem();
    }
    ASSERT_TRUE(focused);
    ASSERT_EQ(test::accessibleName(focused), last);
    const qreal top = focused->mapToItem(scroll, QPointF(0, 0)).y();
    EXPECT_GT(scroll->property("contentY").toReal(), 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + focused->height(), scroll->height());
}

// The notes pages' colours are the kit's, under the kit's names, in both appearances; the red of wrong text is the
// notes' own.
TEST_F(GrammarNotesViewTest, PaletteNamesTheirColours)
{
    struct Case {
        const char* name;
        const char* light;
        const char* dark;
    };
    const std::initializer_list<Case> cases{
        {"window", "#ffffff", "#161a21"},       {"subtle", "#f6f7f9", "#0f1319"},
        {"subtleActive", "#edeff3", "#12161d"}, {"card", "#ffffff", "#1d222b"},
        {"border", "#e0e3ea", "#262c36"},       {"borderStrong", "#cbd0da", "#39414d"},
        {"text", "#161a21", "#ebeef3"},         {"textSecondary", "#4e5563", "#a2aab8"},
        {"textMuted", "#6e7686", "#6e7686"},    {"danger", "#d0342a", "#d0342a"},
        {"error", "#f04438", "#f04438"},        {"button.deleteText", "#ffffff", "#ffffff"},
        {"success", "#178a5c", "#1fa971"},      {"selectedText", "#ffffff", "#0c0f14"},
        {"accent", "#2e5bff", "#5a7dff"},       {"wrong", "#d0342a", "#f04438"},
    };
    auto view = views.show(QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Notes
Item {
    function colour(name) {
        return name === "wrong" ? NotesPalette.wrong : name.split(".").reduce((set, key) => set[key], Ui.Palette)
    }
})"));
    ASSERT_TRUE(view);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        test::drainEvents();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVariant value;
            QMetaObject::invokeMethod(view->rootObject(), "colour", Q_RETURN_ARG(QVariant, value),
                                      Q_ARG(QVariant, QString::fromLatin1(c.name)));
            EXPECT_EQ(value.value<QColor>().name(), QString::fromLatin1(isDark(appearance) ? c.dark : c.light));
        }
    }
}

// The user's messages sit at the trailing edge, every other role (a capital "User" too) at the leading edge.
TEST_F(GrammarNotesViewTest, MessagesSideByRole)
{
    Notes notes;
    test::waitFor(notes.model.openRecord(emailRecordId));
    auto view = show(notes);
    ASSERT_TRUE(view);
    struct Case {
        const char* content;
        bool trailing;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Why not \"has\"?", true},
             {"With \"I\" the verb takes its base form: I have, you have.", false},
             {"Thanks!", false},
         }) {
        SCOPED_TRACE(c.content);
        QQuickItem* text = nullptr;
        for (QQuickItem* item : itemsUnder(view->rootObject())) {
            if (item->inherits("QQuickTextEdit") && item->property("text").toString() == QString::fromUtf8(c.content))
                text = item;
        }
        ASSERT_TRUE(text);
        QQuickItem* bubble = text->parentItem();
        QQuickItem* row = bubble->parentItem();
        const qreal left = bubble->x();
        const qreal right = row->width() - bubble->x() - bubble->width();
        EXPECT_EQ(left > right, c.trailing) << left << " " << right;
    }
}

} // namespace
} // namespace vantrop
