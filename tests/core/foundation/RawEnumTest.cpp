/*
 * Checks the mapping between enum cases and their raw text through a small sample enum, both ways
 * and for text that matches no case.
 */
#include "core/foundation/RawEnum.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

enum class Scene { general, email, chat };

} // namespace

// A specialization must sit in a namespace enclosing the template, so it stands outside the
// unnamed namespace that holds Scene.
template <> struct RawValues<Scene> {
    static constexpr std::array<std::pair<Scene, std::string_view>, 3> table{
        {{Scene::general, "general"}, {Scene::email, "email"}, {Scene::chat, "chat"}}};
};

namespace {

TEST(RawEnum, RoundTripsEveryCaseInTableOrder)
{
    constexpr auto cases = allCases<Scene>();
    static_assert(cases.size() == 3 && cases[0] == Scene::general && cases[2] == Scene::chat);
    for (const Scene scene : cases) {
        EXPECT_EQ(fromRaw<Scene>(rawValue(scene)), scene);
    }
    EXPECT_EQ(rawValue(Scene::email), QStringLiteral("email"));
}

TEST(RawEnum, UnknownRawTextIsNoCase)
{
    // Near misses: empty, wrong case, trailing space, cut short at either end, and one letter too
    // many.
    for (const char16_t* raw : {u"", u"Email", u"email ", u"emai", u"mail", u"chats"}) {
        SCOPED_TRACE(QString::fromUtf16(raw).toStdString());
        EXPECT_EQ(fromRaw<Scene>(QStringView(raw)), std::nullopt);
    }
}

} // namespace
} // namespace vantrop
