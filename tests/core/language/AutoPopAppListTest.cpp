/*
 * Checks how stored per-app settings are counted, filtered, searched and sorted under the three
 * modes. counts returns the number of stored entries and how many of them are on. The two-argument
 * rows builds a fresh list of identities, by mode or by search, while the three-argument form
 * merges a fresh list into the one already shown, so that a row does not vanish when its switch is
 * flipped.
 */
#include "core/language/AutoPopAppList.h"

#include <gtest/gtest.h>

using vantrop::AppSettings;
using vantrop::AutoPopApp;
using vantrop::AutoPopAppList;
using vantrop::AutoPopMode;

namespace {

// Leaving enabled empty means that no explicit choice was stored, so the mode and the built-in
// exclusions decide. This differs from false, which is a choice.
AutoPopApp app(const char* name, std::optional<bool> enabled = std::nullopt, bool nativeToo = false)
{
    AutoPopApp a;
    a.name = QString::fromUtf8(name);
    a.enabled = enabled;
    a.nativeToo = nativeToo;
    return a;
}

// One entry of each kind that the listing rules tell apart.
AppSettings mixedBag(AutoPopMode mode, bool autoPopNative = false)
{
    AppSettings s;
    s.autoPop = mode;
    s.autoPopNative = autoPopNative;
    s.autoPopApps = {
        {"org.example.on", app("On", true)},
        {"org.example.off", app("Off", false)},
        {"org.example.plain", app("Plain")},
        {"com.1password.one", app("Vault")},
        {"org.example.native", app("Native", true, true)},
        {"org.example.defaultnative", app("Default native", std::nullopt, true)},
    };
    return s;
}

} // namespace

TEST(AutoPopAppList, NoStoredApps)
{
    for (const AutoPopMode mode : {AutoPopMode::off, AutoPopMode::all, AutoPopMode::chosen}) {
        AppSettings s;
        s.autoPop = mode;
        // The first number counts stored entries, so it stays zero in every mode, even where apps
        // are on without an entry.
        EXPECT_EQ(AutoPopAppList::counts(s), std::make_pair(0, 0));
        EXPECT_TRUE(AutoPopAppList::rows(s, std::nullopt).isEmpty());
        EXPECT_TRUE(AutoPopAppList::rows(s, QStringLiteral("on")).isEmpty());
    }
}

TEST(AutoPopAppList, CountsAndListingPerMode)
{
    struct Case {
        AutoPopMode mode;
        bool autoPopNative;
        int on;
        QStringList listed; // sorted by name
    };
    // Under all, a row is listed when it departs from the default. Of the six entries, "Off" and
    // the excluded "Vault" are not on, which leaves four. The two native entries are on but listed
    // for their extra setting; once autoPopNative is true for everyone they no longer differ and
    // drop out. Under chosen, only the two entries explicitly set to true count and show.
    for (const Case& c : std::initializer_list<Case>{
             {AutoPopMode::off, false, 0, {}},
             {AutoPopMode::chosen, false, 2, {"org.example.native", "org.example.on"}},
             {AutoPopMode::all,
              false,
              4,
              {"org.example.defaultnative", "org.example.native", "org.example.off", "com.1password.one"}},
             {AutoPopMode::all, true, 4, {"org.example.off", "com.1password.one"}},
         }) {
        // Doubling the mode leaves room for the flag, so each pair of mode and flag traces as its
        // own number.
        SCOPED_TRACE(int(c.mode) * 2 + int(c.autoPopNative));
        const AppSettings s = mixedBag(c.mode, c.autoPopNative);
        EXPECT_EQ(AutoPopAppList::counts(s), std::make_pair(6, c.on));
        EXPECT_EQ(AutoPopAppList::rows(s, std::nullopt), c.listed);
        // A search of nothing but white space counts as no search, so the mode's listing applies.
        EXPECT_EQ(AutoPopAppList::rows(s, QStringLiteral(" \t\n")), c.listed);
    }
}

TEST(AutoPopAppList, ExplicitChoiceOverridesTheExclusion)
{
    AppSettings s;
    s.autoPop = AutoPopMode::all;
    s.autoPopApps = {{"com.1password.one", app("Vault", true)}, {"com.jetbrains.ide", app("IDE", false)}};
    // Once switched on explicitly, the excluded app behaves like any other app under all, so there
    // is no exception to list.
    EXPECT_FALSE(AutoPopAppList::isListed(s, "com.1password.one"));
    EXPECT_TRUE(AutoPopAppList::isListed(s, "com.jetbrains.ide"));
    EXPECT_TRUE(AutoPopAppList::isListed(s, "com.jetbrains.other")); // no entry, excluded
    // Neither stored nor excluded, so it follows the mode and needs no row.
    EXPECT_FALSE(AutoPopAppList::isListed(s, "org.example.missing"));
    EXPECT_EQ(AutoPopAppList::counts(s), std::make_pair(2, 1));
}

TEST(AutoPopAppList, SearchIgnoresModeCaseWidthAndBlanks)
{
    AppSettings s;
    // The first entry has no name and can be found only through its identity, the second matches
    // "safari" only through its name.
    s.autoPopApps = {{"com.apple.Safari", app("")},
                     {"org.mozilla.firefox", app("Safari Helper", false)},
                     {"com.example.mail", app("Post")}};
    struct Case {
        const char* query;
        QStringList expected;
    };
    // A search looks through all stored entries whatever the mode, so the same rows are expected
    // even under off. "com" finds nothing because the first piece of an identity is not searched,
    // and full-width letters match their ordinary forms.
    for (const AutoPopMode mode : {AutoPopMode::off, AutoPopMode::all, AutoPopMode::chosen}) {
        s.autoPop = mode;
        for (const Case& c : std::initializer_list<Case>{
                 {"safari", {"com.apple.Safari", "org.mozilla.firefox"}},
                 {"  SAFARI \n", {"com.apple.Safari", "org.mozilla.firefox"}},
                 {"ｓａｆａｒｉ", {"com.apple.Safari", "org.mozilla.firefox"}},
                 {"com", {}},
                 {"apple.saf", {"com.apple.Safari"}},
                 {"mozilla", {"org.mozilla.firefox"}},
                 {"post", {"com.example.mail"}},
                 {"org.", {}},
             }) {
            SCOPED_TRACE(c.query);
            EXPECT_EQ(AutoPopAppList::rows(s, QString::fromUtf8(c.query)), c.expected);
        }
    }
}

TEST(AutoPopAppList, MatchesSearchesTheIdentityAfterItsFirstDot)
{
    struct Case {
        const char* identity;
        const char* query;
        bool expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"com.apple.Safari", "com", false},
             {"com.apple.Safari", "apple", true},
             {"com.apple.Safari", "", false},
             {"com.apple.Safari", "   ", false},
             {"safari", "safari", true}, // no dot: the whole identity
             {"com.", "com", true},      // one piece: the whole identity
             {".com.x", "com", false},   // the empty first piece is dropped, "com" is the first piece
             {"..com.x", "x", true},
             {"a..b", ".b", true}, // everything after the first dot
             {"org.gimp.GIMP", "gimp.g", true},
         }) {
        EXPECT_EQ(AutoPopAppList::matches(c.identity, app("Name"), c.query), c.expected)
            << c.identity << " / " << c.query;
    }
    // The identity cannot match here, so this shows that a name is searched in the middle and
    // without regard to case.
    EXPECT_TRUE(AutoPopAppList::matches("x.y", app("Visual Studio Code"), "studio"));
}

TEST(AutoPopAppList, NaturalOrderByNameElseIdentity)
{
    AppSettings s;
    s.autoPop = AutoPopMode::chosen;
    // Digits compare as numbers, so a9 comes before a10. The nameless entry sorts by its identity
    // "App 9", between "App 2" and "App 10", and case is ignored, which puts "B2" right after "b".
    s.autoPopApps = {{"id.b", app("b", true)},       {"id.b2", app("B2", true)}, {"id.a10", app("a10", true)},
                     {"id.a9", app("a9", true)},     {"App 9", app("", true)},   {"id.app10", app("App 10", true)},
                     {"id.app2", app("App 2", true)}};
    EXPECT_EQ(AutoPopAppList::rows(s, std::nullopt),
              QStringList({"id.a9", "id.a10", "id.app2", "App 9", "id.app10", "id.b", "id.b2"}));
}

TEST(AutoPopAppList, ShownRowsStayWhileSwitchesFlip)
{
    AppSettings s;
    s.autoPop = AutoPopMode::chosen;
    s.autoPopApps = {{"x", app("x", true)}, {"y", app("y", true)}, {"z", app("z", false)}};
    QStringList shown = AutoPopAppList::rows(s, std::nullopt);
    ASSERT_EQ(shown, QStringList({"x", "y"}));

    s.autoPopApps["y"].enabled = false;
    // The fresh list is now only x, yet y stays because it was shown and is still stored.
    shown = AutoPopAppList::rows(shown, AutoPopAppList::rows(s, std::nullopt), s);
    EXPECT_EQ(shown, QStringList({"x", "y"}));

    s.autoPopApps["z"].enabled = true;
    // z was not shown before and enters through the fresh list.
    shown = AutoPopAppList::rows(shown, AutoPopAppList::rows(s, std::nullopt), s);
    EXPECT_EQ(shown, QStringList({"x", "y", "z"}));

    s.autoPopApps.remove("y");
    // With its entry gone, y has nothing left to show, so being shown earlier no longer keeps it.
    shown = AutoPopAppList::rows(shown, AutoPopAppList::rows(s, std::nullopt), s);
    EXPECT_EQ(shown, QStringList({"x", "z"}));

    // A new search or mode takes the fresh list as it comes.
    EXPECT_EQ(AutoPopAppList::rows(s, QStringLiteral("z")), QStringList({"z"}));
}
