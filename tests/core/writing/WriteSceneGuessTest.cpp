#include "core/writing/WriteSceneGuess.h"

#include "core/foundation/L.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(WriteSceneGuess, GuessesFromTheDisplayNameAndTheHost)
{
    struct Case {
        const char* name;
        std::optional<QString> app;
        std::optional<QString> host;
        WriteScene scene;
    };
    const auto s = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    for (const Case& c : std::initializer_list<Case>{
             {"nothing", std::nullopt, std::nullopt, WriteScene::general},
             {"Outlook", s("Microsoft Outlook"), std::nullopt, WriteScene::email},
             {"Thunderbird in any case", s("THUNDERBIRD"), std::nullopt, WriteScene::email},
             {"WeChat", s("WeChat"), std::nullopt, WriteScene::chat},
             {"its business edition", s("企业微信"), std::nullopt, WriteScene::chat},
             {"Word", s("Microsoft Word"), std::nullopt, WriteScene::doc},
             {"a browser", s("Firefox"), std::nullopt, WriteScene::general},
             {"mail wins over chat", s("Slack Mail"), std::nullopt, WriteScene::email},
             {"a short word inside a longer name", s("QQBrowser"), std::nullopt, WriteScene::chat},
             {"an identifier is not a display name", s("org.gnome.evolution"), std::nullopt, WriteScene::general},
             {"the host alone decides", s("Thunderbird"), s("example.com"), WriteScene::general},
             {"an empty host falls back to the name", s("Thunderbird"), s(""), WriteScene::email},
             {"a host beginning with mail.", std::nullopt, s("mail.example.com"), WriteScene::email},
             {"mail. after a dot", std::nullopt, s("web.mail.example.com"), WriteScene::email},
             {"mail without the dot is no mail host", std::nullopt, s("gmail.com"), WriteScene::general},
             {"outlook.", std::nullopt, s("outlook.office.com"), WriteScene::email},
             {"a social host", std::nullopt, s("x.com"), WriteScene::social},
             {"a social subdomain", std::nullopt, s("www.LinkedIn.com"), WriteScene::social},
             {"glued to another word", std::nullopt, s("notx.com"), WriteScene::general},
             {"a chat host", std::nullopt, s("app.slack.com"), WriteScene::chat},
             {"a document marker anywhere", std::nullopt, s("docs.google.com"), WriteScene::doc},
             {"confluence", std::nullopt, s("team.confluence.example.org"), WriteScene::doc},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sceneForContext(c.app, c.host), c.scene);
        if (!c.host) {
            EXPECT_EQ(sceneForApp(c.app), c.scene);
        }
    }
}

TEST(WriteSceneGuess, LabelsEveryScene)
{
    for (const WriteScene scene : allCases<WriteScene>()) {
        const QString key = QStringLiteral("scene.") + rawValue(scene);
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(L::hasText(key));
        EXPECT_EQ(sceneLabelKey(scene), L::text(key));
    }
}

} // namespace
} // namespace vantrop
