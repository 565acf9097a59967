/*
 * Tests two shared objects that turn application-wide settings, the usage mode and the interface
 * language, into change signals. Both live as long as the process, so each test first brings them
 * to a known state. Listeners are removed at the end because their lambdas refer to local
 * variables of the test.
 */
#include "app/ui/UsageModeState.h"
#include "app/ui/LanguageWatch.h"
#include "core/foundation/L.h"
#include "core/foundation/NotificationCenter.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(UsageModeState, OnlyARealChangePublishesAndAnnounces)
{
    UsageModeState& state = UsageModeState::shared();
    // Set before anything listens, so that the first case is a real change and nothing from here
    // is recorded.
    state.set(u"learning"_qs);
    QStringList published;
    QList<QVariantMap> posted;
    const auto connection =
        QObject::connect(&state, &UsageModeState::modeChanged, [&] { published.append(state.mode()); });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The list is checked right after set, without running the event loop, so the observer has to
    // be called within the post.
    const auto observer = center.addObserver(UsageModeState::didChange, NotificationCenter::Queue::posting,
                                             [&](const Notification& note) { posted.append(note.userInfo); });
    struct Case {
        const char* name;
        QString mode;
        QString after;
        bool announced;
    };
    // The cases build on each other, each starting from the mode the last one left. The empty
    // string turns work into learning, and "Work" with a capital is not the work mode either, so
    // learning stays and nothing is announced.
    for (const Case& c : std::initializer_list<Case>{{"to work", u"work"_qs, u"work"_qs, true},
                                                     {"work again", u"work"_qs, u"work"_qs, false},
                                                     {"anything else is learning", u""_qs, u"learning"_qs, true},
                                                     {"learning again", u"Work"_qs, u"learning"_qs, false}}) {
        SCOPED_TRACE(c.name);
        published.clear();
        posted.clear();
        state.set(c.mode);
        EXPECT_EQ(state.mode(), c.after);
        EXPECT_EQ(published, c.announced ? QStringList{c.after} : QStringList{});
        const QList<QVariantMap> announcement{QVariantMap{{u"mode"_qs, c.after}}};
        EXPECT_EQ(posted, c.announced ? announcement : QList<QVariantMap>{});
    }
    center.removeObserver(observer);
    QObject::disconnect(connection);
}

TEST(LanguageWatch, FollowsTheLocaliserNotTheNotification)
{
    LanguageWatch& watch = LanguageWatch::shared();
    // Drained before connecting, so a change caused by this line is not counted.
    L::setLanguage(L::englishTag);
    test::drainEvents();
    int changes = 0;
    const auto connection = QObject::connect(&watch, &LanguageWatch::languageChanged, [&] { ++changes; });

    // A notification that names another language changes nothing: the tag is read from the localiser.
    NotificationCenter::defaultCenter().post(L::languageDidChange, {{u"language"_qs, u"ja"_qs}});
    test::drainEvents();
    EXPECT_EQ(watch.language(), L::englishTag);
    EXPECT_EQ(changes, 0);

    // The pseudo language is allowed first and then chosen; at the end it is left before it is
    // forbidden again. The localiser is shared, so English has to be back for the tests that
    // follow.
    L::setAllowPseudo(true);
    L::setLanguage(L::pseudoTag);
    test::drainEvents();
    EXPECT_EQ(watch.language(), L::pseudoTag);
    EXPECT_EQ(changes, 1);

    L::setLanguage(L::englishTag);
    L::setAllowPseudo(false);
    test::drainEvents();
    EXPECT_EQ(watch.language(), L::englishTag);
    QObject::disconnect(connection);
}

} // namespace
} // namespace vantrop
