/*
 * Tests the state behind a checked text: applying a result, undoing its changes, and the keep,
 * star and sentence saves that hang on it. A test applies a result built by the small helpers
 * here, calls the model or its saves object, and compares the state and the requests that reached
 * a fake server. Saves end asynchronously, so answers are queued before the call and the event
 * loop runs until the outcome is in. Changes are numbered from 0 in the model but from 1 in what
 * is sent and received. A new apply starts from a fresh state, which many tests use to begin
 * again.
 */
#include "app/write/WriteResultModel.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/UserDefaults.h"
#include "core/writing/GrammarNotesClient.h"
#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

// Expected messages are looked up by key, so the tests do not depend on the wording of the
// interface language.
QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

// The default severity is error, which is what keep-all takes; sentence tests pass another one
// where the difference matters.
WriteChange change(const char* from, const char* to, const char* severity = "error", std::optional<int> group = {})
{
    WriteChange c;
    c.from = QString::fromUtf8(from);
    c.to = QString::fromUtf8(to);
    c.severity = QString::fromUtf8(severity);
    c.group = group;
    return c;
}

WriteResult result(const char* corrected, QList<WriteChange> changes, const char* language = "en")
{
    WriteResult r;
    r.language = QString::fromUtf8(language);
    r.corrected = QString::fromUtf8(corrected);
    r.changes = std::move(changes);
    return r;
}

// Lets a test decide when a star's save ends. The gate is taken by value, so the coroutine owns
// its handle while it waits.
QCoro::Task<SaveResult> awaitSave(OneShot<SaveResult> gate)
{
    co_return co_await gate;
}

// "she go to school and buy a apple", corrected with three changes, one of them in two places.
const QString draft = QStringLiteral("she go to school and buy a apple");
// Changes 0, 1 and 2 touch separate parts of the draft, so each can be undone without affecting
// the others. To the server they are ordinals 1, 2 and 3.
WriteResult schoolResult()
{
    return result("She went to school and bought an apple",
                  {change("she go", "She went"), change("buy", "bought"), change("a apple", "an apple")});
}

class WriteResultModelTest : public ::testing::Test {
protected:
    // The keep hint is remembered outside the model, so without this reset a test's result would
    // depend on which tests ran before it.
    void SetUp() override { WriteSaves::resetKeepHintForTests(); }

    std::optional<JSONValue> record() const { return model.recordJSON(WriteScene::general, std::nullopt); }
    WriteSaves::RecordProvider recordProvider()
    {
        // The provider builds the record when it is called, from the model's state at that moment.
        return [this] { return record(); };
    }
    // Keeps the changes and returns the outcomes the completion received once the requests are answered.
    QList<KeepOutcome> keep(QList<int> changes)
    {
        // The completion writes into this local list, so the method must not return while a keep
        // is still running.
        QList<KeepOutcome> outcomes;
        model.saves()->keep(std::move(changes), recordProvider(), {}, client,
                            [&outcomes](KeepOutcome outcome) { outcomes.append(std::move(outcome)); });
        // The second condition ends the wait for a keep that is refused: it calls no completion
        // and leaves nothing in progress.
        test::runUntil([&] { return !outcomes.isEmpty() || model.saves()->keeping().isEmpty(); });
        // Gives a surplus completion the chance to arrive, so that a test can see it in the list.
        test::drainEvents();
        return outcomes;
    }
    void answerKeep(const char* points)
    {
        // A keep makes two requests, first the distilling and then the storing of the record. Only
        // the second reply carries the points that decide what counts as kept.
        server.transport->enqueue(QStringLiteral("/api/v1/ai/grammar-distill"), FakeTransport::ok(JSONObject{}));
        server.transport->enqueue(QStringLiteral("/api/v1/writing/records"),
                                  FakeTransport::ok(JSONParser::parse(QByteArray("{\"points\":") + points + "}")));
    }

    // The client is built on the server's api, so the server is declared first and destroyed last.
    test::SignedInApi server;
    GrammarNotesClient client{server.api};
    WriteResultModel model;
};

// ---- results ----

TEST_F(WriteResultModelTest, ApplyDecidesLanguageAndDiff)
{
    struct Case {
        const char* name;
        const char* language;
        QString text;
        WriteMode mode;
        bool english;
        bool diff;
    };
    // A language of "en" counts with or without a region and in any case, but "eng" does not. For
    // "und" the letters of the text decide, and only within the checked first 2000 units: the Han
    // letter in the seventh case is unit 2001 and is not looked at. Being English and having a
    // diff are separate, as the last case shows.
    for (const Case& c : std::initializer_list<Case>{
             {"English fix", "en", draft, WriteMode::fix, true, true},
             {"a regional tag in any case", "EN-gb", draft, WriteMode::fix, true, true},
             {"another language", "fr", draft, WriteMode::fix, false, false},
             {"a tag that merely starts with en", "eng", draft, WriteMode::fix, false, false},
             {"und with Latin letters", "und", draft, WriteMode::fix, true, true},
             {"und with Han letters", "und", QStringLiteral("我 go"), WriteMode::fix, false, false},
             {"und looks only at the checked part", "und", QString(2000, u'a') + QStringLiteral("我"), WriteMode::fix,
              true, true},
             {"a rewrite mode has no hunks", "en", draft, WriteMode::natural, true, false},
         }) {
        SCOPED_TRACE(c.name);
        WriteResult r = schoolResult();
        r.language = QString::fromUtf8(c.language);
        // The same model serves all cases, so each apply also has to clear what the last one left.
        model.apply(r, c.text, c.mode);
        EXPECT_EQ(model.isEnglish(), c.english);
        EXPECT_EQ(model.hasDiff(), c.diff);
        // Hunks have owners exactly when there is a diff.
        EXPECT_EQ(model.hunkOwner().isEmpty(), !c.diff);
    }
}

TEST_F(WriteResultModelTest, UndoAndRestoreOfEachChange)
{
    struct Case {
        const char* name;
        QList<int> toggles;
        QString finalText;
        QSet<int> undone;
    };
    // Undoing puts back the draft's words for that change alone, and undoing all three gives the
    // draft itself. Toggling change 1 twice restores it. Numbers 7 and -1 belong to no change and
    // must be ignored, not reach outside the list.
    for (const Case& c : std::initializer_list<Case>{
             {"nothing undone", {}, QStringLiteral("She went to school and bought an apple"), {}},
             {"the first change", {0}, QStringLiteral("she go to school and bought an apple"), {0}},
             {"the second change", {1}, QStringLiteral("She went to school and buy an apple"), {1}},
             {"the third change", {2}, QStringLiteral("She went to school and bought a apple"), {2}},
             {"all three", {0, 1, 2}, draft, {0, 1, 2}},
             {"undone and restored", {1, 1}, QStringLiteral("She went to school and bought an apple"), {}},
             {"a change without hunks does nothing",
              {7, -1},
              QStringLiteral("She went to school and bought an apple"),
              {}},
         }) {
        SCOPED_TRACE(c.name);
        // Applying again clears the undone changes of the case before.
        model.apply(schoolResult(), draft, WriteMode::fix);
        for (const int change : c.toggles)
            model.toggleUndo(change);
        EXPECT_EQ(model.finalText(), c.finalText);
        EXPECT_EQ(model.undoneChanges(), c.undone);
        // The set and the single query have to agree for each change.
        for (int change = 0; change < 3; ++change)
            EXPECT_EQ(model.isUndone(change), c.undone.contains(change)) << change;
    }
}

TEST_F(WriteResultModelTest, PartlyRevertedChangeIsRevertedWhole)
{
    // One change shown by two hunks: putting one of them back by hand, then toggling, reverts both.
    model.apply(result("The cats are here and the cats are there", {change("cat is", "cats are")}),
                QStringLiteral("The cat is here and the cat is there"), WriteMode::fix);
    // The change names its words once but occurs in two places, and the test is about that, so
    // fewer than two hunks would make it pointless.
    const QList<int> hunks = model.hunks(0);
    ASSERT_GE(hunks.size(), 2);
    // One toggle has to take all hunks of the change, or the text would have "cat is" in one place
    // and "cats are" in the other.
    model.toggleUndo(0);
    EXPECT_TRUE(model.isUndone(0));
    EXPECT_EQ(model.finalText(), QStringLiteral("The cat is here and the cat is there"));
    model.toggleUndo(0);
    EXPECT_FALSE(model.isUndone(0));
    // Restoring leaves no hunk behind in the reverted set.
    EXPECT_TRUE(model.reverted().isEmpty());
}

TEST_F(WriteResultModelTest, LongTextsKeepTheirUncheckedTail)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype checked;
        bool partial;
    };
    // With 1999 units in front, the two units of the emoji are the 2000th and the 2001st. A cut at
    // 2000 would split the pair, so the checked part ends at 1999.
    const QString head = QString(1999, u'a');
    for (const Case& c : std::initializer_list<Case>{
             {"2500 units", QString(2000, u'b') + QString(500, u'c'), 2000, true},
             {"the 2000th unit starts a surrogate pair", head + QStringLiteral("\U0001F600tail"), 1999, true},
             {"exactly 2000 units", QString(2000, u'd'), 2000, false},
         }) {
        SCOPED_TRACE(c.name);
        WriteResult r = result("Corrected.", {change("x", "y")});
        model.apply(r, c.text, WriteMode::fix);
        // The correction stands for the checked part only and the rest of the draft follows it
        // unchanged: in the first case "Corrected." and then the 500 letters c.
        EXPECT_EQ(model.finalText(), QStringLiteral("Corrected.") + c.text.mid(c.checked));
        // The diff compares the correction with the checked part; the tail would otherwise show up
        // as removed.
        EXPECT_EQ(model.diff()->original().size(), c.checked);
        EXPECT_TRUE(record()) << "no record: keeps and sentence saves would do nothing";
        // The limit is named as 2000 even when the cut was made one unit earlier, and a text that
        // just fits gives no notice.
        EXPECT_EQ(model.notice(), c.partial ? std::optional(L::text(QStringLiteral("check.partial"),
                                                                    {{QStringLiteral("max"), QStringLiteral("2000")}}))
                                            : std::nullopt);
    }
    WriteResult truncated = result("Short.", {});
    // This flag comes with the result and not from the length of the draft, so a short text can
    // carry it too.
    truncated.truncated = true;
    model.apply(truncated, QStringLiteral("short"), WriteMode::fix);
    EXPECT_EQ(model.notice(), text("check.truncated"));
}

TEST_F(WriteResultModelTest, CleanChecksAndListedChanges)
{
    // Only spacing differs: clean, and the user's text goes back exactly.
    const QString spaced = QStringLiteral("I  have\n an apple. ");
    model.apply(result("I have an apple.", {}), spaced, WriteMode::fix);
    // Clean means that the words agree, although the two strings differ in spaces and a line
    // break.
    EXPECT_TRUE(model.isClean());
    EXPECT_EQ(model.finalText(), spaced);

    // A rewrite: no hunks, nothing undone, a change that rewrites the whole text is not listed.
    model.apply(result("Hi there, I have an apple.",
                       {change("hello  i has\na apple", "Hi there, I have an apple."), change("has", "have")}),
                QStringLiteral("hello i has a apple"), WriteMode::natural);
    EXPECT_FALSE(model.isClean());
    // Without hunks there is nothing to put back, so toggling has to leave both the set and the
    // text alone.
    model.toggleUndo(1);
    EXPECT_TRUE(model.undoneChanges().isEmpty());
    EXPECT_EQ(model.finalText(), QStringLiteral("Hi there, I have an apple."));
    // The first change's old and new wording are the whole draft and the whole correction. It
    // counts as a full rewrite although its spacing differs from the draft's.
    const QList<std::pair<int, WriteChange>> visible = model.visibleChanges();
    ASSERT_EQ(visible.size(), 1);
    // The remaining change keeps its own number instead of moving up to 0, since undo and keep go
    // by that number.
    EXPECT_EQ(visible[0].first, 1);

    // After a reset the queries still have to answer, with empty or absent values.
    model.reset();
    EXPECT_FALSE(model.hasResult());
    EXPECT_EQ(model.finalText(), std::nullopt);
    EXPECT_EQ(model.recordJSON(WriteScene::general, std::nullopt), std::nullopt);
    EXPECT_FALSE(model.saves()->isSavedWithSentence(0));
}

TEST_F(WriteResultModelTest, RangesThatDoNotFitAreDropped)
{
    WriteResult r = result("I have it.", {change("has", "have"), change("x", "y")});
    // Ranges are in code units with the end not included: "has" is 2 to 5 in the draft and "have"
    // is 2 to 6 in the correction.
    r.changes[0].draftRange = UnitRange{2, 5};
    r.changes[0].outputRange = UnitRange{2, 6};
    // The draft has 9 units and the correction 10, so both ranges of the second change reach past
    // the end.
    r.changes[1].draftRange = UnitRange{0, 99};
    r.changes[1].outputRange = UnitRange{8, 11};
    WriteGroup fits;
    fits.group = 1;
    fits.draftRange = {0, 9};
    fits.outputRange = {0, 10};
    WriteGroup outside = fits;
    outside.group = 2;
    // One unit too long, while the group that fits ends exactly at 10.
    outside.outputRange = {0, 11};
    r.groups = {fits, outside};
    model.apply(r, QStringLiteral("I has it."), WriteMode::fix);
    const WriteResult& shown = *model.result();
    EXPECT_EQ(shown.changes[0].draftRange, (UnitRange{2, 5}));
    EXPECT_EQ(shown.changes[0].outputRange, (UnitRange{2, 6}));
    // A change whose range does not fit stays in the list and loses only the range. A group is of
    // no use without its ranges, so it is dropped whole.
    EXPECT_EQ(shown.changes[1].draftRange, std::nullopt);
    EXPECT_EQ(shown.changes[1].outputRange, std::nullopt);
    ASSERT_EQ(shown.groups.size(), 1);
    EXPECT_EQ(shown.groups[0].group, 1);
}

TEST_F(WriteResultModelTest, WhyOpenIsRememberedUnlessTheOwnerSaysNot)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("flags.conf")));
    {
        // The inner scope destroys the first model before the next one reads the setting, as after
        // a restart.
        WriteResultModel box(&defaults);
        EXPECT_FALSE(box.whyPanel()->whyOpen());
        box.whyPanel()->setWhyOpen(true);
    }
    WriteResultModel reopened(&defaults);
    EXPECT_TRUE(reopened.whyPanel()->whyOpen());

    WriteResultModel card(&defaults);
    // Set before the panel is closed, since from then on a change stays with this model and is not
    // stored.
    card.whyPanel()->setRemembersWhy(false);
    card.whyPanel()->setWhyOpen(false);
    EXPECT_FALSE(card.whyPanel()->whyOpen());
    // The stored value is still the true written by the first model, so closing this panel did not
    // alter what the others will find.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("writeBoxWhyOpen")));
}

TEST_F(WriteResultModelTest, ViewPropertiesFollowTheState)
{
    // The spies are made before apply, so they also see the signals it sends.
    QSignalSpy segments(&model, &WriteResultModel::segmentsChanged);
    QSignalSpy changed(&model, &WriteResultModel::changed);
    model.apply(schoolResult(), draft, WriteMode::fix);
    EXPECT_TRUE(model.property("hasResult").toBool());
    const QVariantList before = model.property("segments").toList();
    // A segment belongs to a hunk when its number is 0 or more; the others are unchanged text.
    // Collected in display order, the owners have to match hunkOwner.
    QList<int> owners;
    for (const QVariant& item : before) {
        const QVariantMap segment = item.toMap();
        if (segment.value(QStringLiteral("hunk")).toInt() >= 0) {
            owners.append(segment.value(QStringLiteral("change")).toInt());
            EXPECT_FALSE(segment.value(QStringLiteral("reverted")).toBool());
        }
    }
    EXPECT_EQ(owners, model.hunkOwner());

    // How often apply signals does not matter here, so the count is taken first and a toggle has
    // to add exactly one.
    const int segmentNotices = int(segments.count());
    model.toggleUndo(1);
    EXPECT_EQ(segments.count(), segmentNotices + 1);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(model.property("finalText").toString(), QStringLiteral("She went to school and buy an apple"));
    EXPECT_EQ(model.property("undoneChanges").toList(), QVariantList{1});
    for (const QVariant& item : model.property("segments").toList()) {
        const QVariantMap segment = item.toMap();
        if (segment.value(QStringLiteral("hunk")).toInt() >= 0) {
            // Every hunk is checked, so a toggle that also reverts another change's hunk fails.
            EXPECT_EQ(segment.value(QStringLiteral("reverted")).toBool(),
                      segment.value(QStringLiteral("change")).toInt() == 1);
        }
    }
    const QVariantList visible = model.property("visibleChanges").toList();
    ASSERT_EQ(visible.size(), 3);
    // An undone change stays in the list of visible changes, since the user has to be able to
    // restore it.
    EXPECT_EQ(visible[1].toMap().value(QStringLiteral("to")).toString(), QStringLiteral("bought"));

    model.reset();
    EXPECT_FALSE(model.property("hasResult").toBool());
    EXPECT_TRUE(model.property("segments").toList().isEmpty());
    EXPECT_TRUE(model.property("undoneChanges").toList().isEmpty());
}

// ---- keep ----

TEST_F(WriteResultModelTest, KeepOutcomesAndTheirTexts)
{
    model.apply(schoolResult(), draft, WriteMode::fix);

    // Ordinals 1 and 3 answer for changes 0 and 2, and the number of occurrences is stored with
    // each.
    answerKeep(R"([{"ordinal":1,"occurrences":2},{"ordinal":3,"occurrences":1}])");
    QList<KeepOutcome> outcomes = keep({0, 2});
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].kind, KeepOutcome::Kind::kept);
    // This is the first complete keep since SetUp cleared the flag, so it carries the hint.
    EXPECT_EQ(outcomes[0].message(), text("check.keep.hint"));
    EXPECT_EQ(model.saves()->kept(), (QMap<int, int>{{0, 2}, {2, 1}}));
    const JSONValue sent = server.onlyBody(QStringLiteral("/ai/grammar-distill"));
    // The server gets the changes counted from 1.
    EXPECT_EQ(sent.member("chosen")->text(), QStringLiteral("[1,3]"));

    // Already kept: nothing is sent and no completion comes.
    EXPECT_TRUE(keep({2, 0}).isEmpty());
    // Both requests come from the first keep.
    EXPECT_EQ(server.transport->requests().size(), 2);

    // A reply that lists only part of the request.
    model.apply(schoolResult(), draft, WriteMode::fix);
    answerKeep(R"([{"ordinal":2,"occurrences":4}])");
    outcomes = keep({1, 2});
    ASSERT_EQ(outcomes.size(), 1);
    // Changes 1 and 2 were asked for, but only ordinal 2 came back. Change 1 is kept with its 4
    // occurrences, while change 2 stays free, and the user gets the failure text.
    EXPECT_EQ(outcomes[0].kind, KeepOutcome::Kind::partly);
    EXPECT_EQ(outcomes[0].message(), text("check.keep.failed"));
    EXPECT_EQ(model.saves()->kept(), (QMap<int, int>{{1, 4}}));

    // A later complete keep carries no hint.
    answerKeep(R"([{"ordinal":3,"occurrences":1}])");
    // Only the change left over from the partial reply is asked for. The hint was used up by the
    // first keep, so a complete one now has no message.
    outcomes = keep({2});
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].kind, KeepOutcome::Kind::kept);
    EXPECT_EQ(outcomes[0].message(), std::nullopt);
}

TEST_F(WriteResultModelTest, KeepFailuresLeaveTheChangesFreeToRetry)
{
    struct Case {
        const char* name;
        // Prepares the server for one case. It runs after apply, just before the keep.
        std::function<void(test::SignedInApi&)> script;
        QString message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"offline while storing the record",
              [](test::SignedInApi& s) {
                  // The distilling succeeds and the storing fails, so this case shows that a keep
                  // which is half done is a failure too.
                  s.transport->enqueue(FakeTransport::ok(JSONObject{}));
                  s.transport->enqueue(FakeTransport::failure());
              },
              text("check.keep.offline")},
             {"a server error",
              [](test::SignedInApi& s) {
                  s.transport->enqueue(FakeTransport::error(500, QStringLiteral("AI_FAILED"), QStringLiteral("m")));
              },
              text("check.keep.failed")},
             {"no session: the login text", [](test::SignedInApi& s) { s.sessions->clear(); }, text("app.needLogin")},
         }) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server, because a cleared session or an unused answer would carry
        // over to the next.
        test::SignedInApi failing;
        GrammarNotesClient source(failing.api);
        WriteResultModel check;
        check.apply(schoolResult(), draft, WriteMode::fix);
        c.script(failing);
        QList<KeepOutcome> outcomes;
        check.saves()->keep(
            {1}, [&check] { return check.recordJSON(WriteScene::general, std::nullopt); }, {}, source,
            [&outcomes](KeepOutcome outcome) { outcomes.append(std::move(outcome)); });
        ASSERT_TRUE(test::runUntil([&] { return !outcomes.isEmpty(); }));
        EXPECT_EQ(outcomes[0].kind, KeepOutcome::Kind::failed);
        EXPECT_EQ(outcomes[0].message(), c.message);
        // Only the missing session may ask the user to log in.
        EXPECT_EQ(outcomes[0].needsLogin(), c.message == text("app.needLogin"));
        // Neither in progress nor kept: the same change can be tried again at once.
        EXPECT_TRUE(check.saves()->keeping().isEmpty());
        EXPECT_TRUE(check.saves()->kept().isEmpty());
    }
    // Guards the comparisons above: if a key had no text and came back as itself, both sides would
    // be equal and the messages would prove nothing.
    EXPECT_NE(text("check.keep.offline"), QStringLiteral("check.keep.offline"));
    EXPECT_NE(text("check.keep.failed"), QStringLiteral("check.keep.failed"));
}

TEST_F(WriteResultModelTest, LateAnswersAreDropped)
{
    model.apply(schoolResult(), draft, WriteMode::fix);
    const QString records = QStringLiteral("/api/v1/writing/records");
    server.transport->enqueue(QStringLiteral("/api/v1/ai/grammar-distill"), FakeTransport::ok(JSONObject{}));
    // The answer to the second request is held back, so the keep stays in progress until the test
    // calls the returned release.
    const FakeTransport::Release keepAnswer =
        server.transport->hold(records, FakeTransport::ok(JSONParser::parse(R"({"points":[{"ordinal":1}]})")));
    int completions = 0;
    model.saves()->keep({0}, recordProvider(), {}, client, [&completions](KeepOutcome) { ++completions; });
    // The same change again while the first keep runs: nothing.
    model.saves()->keep({0}, recordProvider(), {}, client, [&completions](KeepOutcome) { ++completions; });
    // Waits until the keep has passed its first request and hangs on the held one; a newer result
    // before that would test a different moment.
    ASSERT_TRUE(test::runUntil([&] { return server.transport->requests(records).size() == 1; }));
    EXPECT_EQ(model.saves()->keeping(), (QSet<int>{0}));

    QStringList snacks;
    OneShot<SaveResult> saved;
    // The save waits on a gate, so a star is in progress at the same time as the keep.
    model.saves()->star(
        1, [saved](QString, QString) { return awaitSave(saved); }, [&snacks](QString snack) { snacks.append(snack); });
    EXPECT_EQ(model.saves()->starring(), (QSet<int>{1}));

    model.apply(schoolResult(), draft, WriteMode::fix); // a newer result
    // Applying clears both sets at once, without waiting for the old requests to end.
    EXPECT_TRUE(model.saves()->keeping().isEmpty());
    EXPECT_TRUE(model.saves()->starring().isEmpty());
    // Both answers now arrive for a result that is gone. Change numbers mean something else after
    // an apply, so storing them would mark changes of the newer result.
    keepAnswer();
    saved.setValue(SaveResult{});
    test::drainEvents();
    // Nothing is expected to happen, so the wait is kept short and its result is not checked.
    test::runUntil([&] { return server.transport->pending() <= 1; }, std::chrono::milliseconds(200));
    test::drainEvents();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(model.saves()->kept().isEmpty());
    EXPECT_TRUE(model.saves()->starred().isEmpty());
    EXPECT_TRUE(snacks.isEmpty());
    // Shows that the repeated keep of change 0 sent no request of its own.
    EXPECT_EQ(server.transport->requests(QStringLiteral("/api/v1/ai/grammar-distill")).size(), 1);
}

// ---- star ----

TEST_F(WriteResultModelTest, StarSnacks)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<SaveResult>(QString, QString)> save;
        QString snack;
        bool starred;
    };
    // The four ways a save can end. They capture nothing, so the coroutines do not depend on the
    // lambda objects staying alive.
    const auto saved = [](QString, QString) -> QCoro::Task<SaveResult> { co_return SaveResult{}; };
    const auto queued = [](QString, QString) -> QCoro::Task<SaveResult> { co_return SaveResult{true, {}}; };
    const auto refused = [](QString, QString) -> QCoro::Task<SaveResult> {
        // The co_return after the throw is never reached but makes the lambda a coroutine. The
        // error is therefore stored in the task and appears when it is awaited, as with a real
        // request.
        throw ApiError(QStringLiteral("Quota reached"), 429);
        co_return SaveResult{};
    };
    const auto broken = [](QString, QString) -> QCoro::Task<SaveResult> {
        throw CoreError(CoreError::Kind::invalidFormat, QStringLiteral("x"));
        co_return SaveResult{};
    };
    // The term is the trimmed wording, although the change below has spaces and a line break
    // around it.
    const L::Args term{{QStringLiteral("term"), QStringLiteral("bought")}};
    // A queued save counts as starred, as it will be sent later. An ApiError shows its own
    // message, while another error gets a general text so that internal wording does not reach the
    // user.
    for (const Case& c : std::initializer_list<Case>{
             {"saved", saved, L::text(QStringLiteral("snack.savedTerm"), term), true},
             {"queued", queued, L::text(QStringLiteral("snack.queued"), term), true},
             {"refused", refused,
              L::text(QStringLiteral("snack.saveFailed"), {{QStringLiteral("error"), QStringLiteral("Quota reached")}}),
              false},
             {"an error that is no ApiError", broken,
              L::text(QStringLiteral("snack.saveFailed"), {{QStringLiteral("error"), text("error.unknown")}}), false},
         }) {
        SCOPED_TRACE(c.name);
        model.apply(result("She bought it", {change(" buy ", " bought\n")}), QStringLiteral("She buy it"),
                    WriteMode::fix);
        QStringList snacks;
        QStringList asked;
        // Copied out of the loop's case so that the closure below owns the function it calls.
        const auto save = c.save;
        model.saves()->star(
            0,
            [&asked, save](QString t, QString before) {
                asked = {t, before};
                return save(t, before);
            },
            [&snacks](QString snack) { snacks.append(snack); });
        ASSERT_TRUE(test::runUntil([&] { return !snacks.isEmpty(); }));
        // The corrected wording comes first, then the old one, both trimmed.
        EXPECT_EQ(asked, (QStringList{QStringLiteral("bought"), QStringLiteral("buy")}));
        EXPECT_EQ(snacks, QStringList{c.snack});
        EXPECT_EQ(model.saves()->isStarred(0), c.starred);
        // Whether it succeeded or not, the star is no longer in progress, so it can be tried
        // again.
        EXPECT_FALSE(model.saves()->isStarring(0));
    }
    // Nothing to save: an empty corrected wording.
    model.apply(result("She it", {change("buy", " \n")}), QStringLiteral("She buy it"), WriteMode::fix);
    // The wording is empty once trimmed, so the star ends before it begins: nothing in progress
    // and no snack.
    model.saves()->star(0, saved, [](QString) { ADD_FAILURE() << "a snack"; });
    EXPECT_TRUE(model.saves()->starring().isEmpty());
}

// ---- sentences ----

class SentenceSaveTest : public WriteResultModelTest {
protected:
    // Two sentences; the second is group 2 with two changes.
    void applyTwoSentences(const QString& second = QStringLiteral("She goes home."))
    {
        // The first sentence and its space take 14 units, so the second starts at 14 in the
        // correction whatever it is. In the draft the same place is 13, as "has" is one unit
        // shorter than "have".
        const QString corrected = QStringLiteral("I have a cat. ") + second;
        // Change 0 belongs to the first sentence, 1 and 2 to the second. Only change 1 is not an
        // error, which decides what is saved with a sentence and what keep-all takes.
        WriteResult r = result(corrected.toUtf8().constData(),
                               {change("has", "have", "error", 1), change("go", "goes", "unnatural", 2),
                                change("she", "She", "error", 2)});
        r.sentenceCount = 2;
        // Filled in as a member because saveSentence takes the group itself, and the tests pass it
        // on after this method.
        group.group = 2;
        group.draftRange = {13, 25};
        group.outputRange = {14, corrected.size()};
        group.sentence = QStringLiteral("she go home.");
        group.correctedSentence = second;
        WriteGroup first;
        first.group = 1;
        first.outputRange = {0, 13};
        r.groups = {first, group};
        model.apply(r, QStringLiteral("i has a cat. she go home."), WriteMode::natural);
    }
    // The default meaning has spaces at both ends, as it would when typed.
    QList<SentenceSaveOutcome> save(const QString& meaning = QStringLiteral(" She is going home. "))
    {
        QList<SentenceSaveOutcome> outcomes;
        model.saves()->saveSentence(group, meaning, recordProvider(), client,
                                    [&outcomes](SentenceSaveOutcome outcome) { outcomes.append(std::move(outcome)); });
        // A refused save calls no completion, so the wait also ends when no sentence is being
        // saved.
        test::runUntil([&] { return !outcomes.isEmpty() || model.saves()->savingSentences().isEmpty(); });
        test::drainEvents();
        return outcomes;
    }

    // The second sentence as applyTwoSentences last built it; it has to be called before save.
    WriteGroup group;
};

TEST_F(SentenceSaveTest, SavesOnceAndHintsTheFirstTimeEver)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("flags.conf")));
    // This model has its own settings, so whether the sentence hint was shown can outlive it.
    WriteResultModel first(&defaults);
    // Builds the group and the result on the fixture's model, from which the next line copies
    // them.
    applyTwoSentences();
    first.apply(*model.result(), model.resultFor(), WriteMode::natural);
    const QString sentences = QStringLiteral("/api/v1/writing/sentences");
    server.transport->enqueue(sentences, FakeTransport::ok(JSONParser::parse(R"({"entryId":"e1"})")));
    QList<SentenceSaveOutcome> outcomes;
    first.saves()->saveSentence(
        group, QStringLiteral(" She is going home. "),
        [&first] { return first.recordJSON(WriteScene::chat, QStringLiteral("Slack")); }, client,
        [&outcomes](SentenceSaveOutcome outcome) { outcomes.append(std::move(outcome)); });
    ASSERT_TRUE(test::runUntil([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(outcomes[0].kind, SentenceSaveOutcome::Kind::saved);
    // The first sentence ever saved with these settings is confirmed with the hint.
    EXPECT_EQ(sentenceSaveMessage(outcomes[0]), text("grammar.sentence.firstHint"));
    EXPECT_TRUE(first.saves()->isSentenceSaved(2));
    // Saving the sentence covers its unnatural changes, while an error in the same sentence is
    // still to be kept by itself.
    EXPECT_TRUE(first.saves()->isSavedWithSentence(1));  // unnatural, in the saved group
    EXPECT_FALSE(first.saves()->isSavedWithSentence(2)); // an error
    const JSONValue body = server.onlyBody(QStringLiteral("/writing/sentences"));
    // Both changes of group 2 are sent, counted from 1, the error included.
    EXPECT_EQ(body.member("ordinals")->text(), QStringLiteral("[2,3]"));
    EXPECT_EQ(body.member("correctedSentence")->stringValue().value_or(QString()), QStringLiteral("She goes home."));
    // The meaning arrives without the spaces it was given with.
    EXPECT_EQ(body.member("meaning")->stringValue().value_or(QString()), QStringLiteral("She is going home."));

    // Saved already: nothing more is sent.
    first.saves()->saveSentence(group, QStringLiteral("m"), recordProvider(), client,
                                [](SentenceSaveOutcome) { ADD_FAILURE() << "a second save"; });
    // The refusal has to be immediate, but a request sent by mistake would only show after the
    // events have run.
    test::drainEvents();
    EXPECT_EQ(server.transport->requests(sentences).size(), 1);

    // After a restart the hint is not shown again.
    WriteResultModel later(&defaults);
    // The sentence is not known as saved in this new model, so the save goes through; only the
    // hint is remembered.
    later.apply(*first.result(), first.resultFor(), WriteMode::natural);
    server.transport->enqueue(sentences, FakeTransport::ok(JSONParser::parse(R"({"entryId":"e2"})")));
    outcomes.clear();
    later.saves()->saveSentence(
        group, QStringLiteral("m"), [&later] { return later.recordJSON(WriteScene::chat, std::nullopt); }, client,
        [&outcomes](SentenceSaveOutcome outcome) { outcomes.append(std::move(outcome)); });
    ASSERT_TRUE(test::runUntil([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(outcomes[0].kind, SentenceSaveOutcome::Kind::saved);
    // A successful save without the hint has no message at all.
    EXPECT_EQ(sentenceSaveMessage(outcomes[0]), std::nullopt);
}

TEST_F(SentenceSaveTest, SectionsAndWhatMayStillBeKept)
{
    applyTwoSentences();
    // The view reads these as properties, so they are checked by name instead of through the C++
    // methods.
    EXPECT_TRUE(model.property("hasGroups").toBool());
    const QVariantList sections = model.property("sections").toList();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].toMap().value(QStringLiteral("group")).toInt(), 1);
    // The section lists change numbers, not the changes themselves.
    EXPECT_EQ(sections[0].toMap().value(QStringLiteral("changes")).toList(), QVariantList{0});
    const QVariantMap second = sections[1].toMap();
    EXPECT_EQ(second.value(QStringLiteral("group")).toInt(), 2);
    EXPECT_EQ(second.value(QStringLiteral("changes")).toList(), (QVariantList{1, 2}));
    EXPECT_EQ(second.value(QStringLiteral("keptSentence")).toString(), QStringLiteral("She goes home."));

    // Keep-all takes the errors only; an unnatural change is kept one by one.
    EXPECT_EQ(model.saves()->property("keepRemaining").toList(), (QVariantList{0, 2}));
    EXPECT_TRUE(model.saves()->isKeepable(1));
    // A number outside the list is answered with false.
    EXPECT_FALSE(model.saves()->isKeepable(9));
    answerKeep(R"([{"ordinal":1,"occurrences":1}])");
    ASSERT_EQ(keep({0}).size(), 1);
    // Change 0 is kept now. Change 1 was never in this list, so only 2 remains.
    EXPECT_EQ(model.saves()->property("keepRemaining").toList(), QVariantList{2});
}

TEST_F(SentenceSaveTest, RefusesWhatCannotBeSavedAndReportsFailures)
{
    // Makes a sentence of the given number of words, to stand on either side of the limit.
    const auto words = [](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("go"));
        return list.join(u' ') + u'.';
    };
    // 61 lettered words are too many; an empty meaning or a missing record stops the save too.
    applyTwoSentences(words(61));
    EXPECT_TRUE(save().isEmpty());
    applyTwoSentences();
    EXPECT_TRUE(save(QStringLiteral(" \n")).isEmpty());
    // Everything else about this save is acceptable, so the missing record alone has to stop it.
    model.saves()->saveSentence(
        group, QStringLiteral("m"), [] { return std::optional<JSONValue>(); }, client,
        [](SentenceSaveOutcome) { ADD_FAILURE(); });
    EXPECT_TRUE(model.saves()->savingSentences().isEmpty());
    // All three refusals happen before anything is sent.
    EXPECT_TRUE(server.transport->requests().isEmpty());

    // 60 are fine.
    applyTwoSentences(words(60));
    server.transport->enqueue(FakeTransport::ok(JSONParser::parse(R"({"entryId":"e1"})")));
    // One outcome arrives, so 60 words pass the check that stopped 61.
    ASSERT_EQ(save().size(), 1);

    struct Case {
        const char* name;
        std::function<void(test::SignedInApi&)> script;
        QString message;
    };
    // The case without a session comes last, because all cases share the fixture's server and its
    // session stays cleared.
    for (const Case& c : std::initializer_list<Case>{
             {"offline", [](test::SignedInApi& s) { s.transport->enqueue(FakeTransport::failure()); },
              text("grammar.sentence.error.offline")},
             {"too long for the server",
              [](test::SignedInApi& s) {
                  // The server can refuse a length that passed the local check; the user then gets
                  // the general error text.
                  s.transport->enqueue(FakeTransport::error(400, SentenceSaveResult::sentenceTooLong));
              },
              text("grammar.sentence.error.other")},
             {"no session", [](test::SignedInApi& s) { s.sessions->clear(); }, text("app.needLogin")},
         }) {
        SCOPED_TRACE(c.name);
        // Group 2 was saved just above with 60 words. Applying again clears that, or the save
        // would be refused as a repeat and give no outcome.
        applyTwoSentences();
        c.script(server);
        const QList<SentenceSaveOutcome> outcomes = save();
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes[0].kind, SentenceSaveOutcome::Kind::failed);
        EXPECT_EQ(sentenceSaveMessage(outcomes[0]), c.message);
        EXPECT_EQ(outcomes[0].needsLogin(), c.message == text("app.needLogin"));
        // Neither saved nor in progress, so the user can try the sentence again.
        EXPECT_FALSE(model.saves()->isSentenceSaved(2));
        EXPECT_FALSE(model.saves()->isSavingSentence(2));
    }
}

} // namespace
} // namespace vantrop
