/*
 * Guesses the scene of a text from the web host when there is one, otherwise from the name of the
 * app. Both inputs are lower-cased and compared with fixed lists, and the first list that matches
 * wins, so the order of the tests is part of the result. Whatever matches no list becomes the
 * general scene. A separate lookup turns a scene into its display label.
 */
#include "core/writing/WriteSceneGuess.h"

#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"

#include <QStringList>

#include <array>
#include <utility>

namespace vantrop {

using namespace Qt::StringLiterals;

namespace {

// Matches anywhere inside the text and is case-sensitive, so callers pass lower-cased text and the
// lists must stay in lower case.
bool containsAny(const QString& text, const QStringList& words)
{
    for (const QString& word : words)
        if (text.contains(word))
            return true;
    return false;
}

// The host equals the entry or is a subdomain of it.
bool onHost(const QString& host, const QStringList& hosts)
{
    // The added dot ties the match to a label border: "m.x.com" is on "x.com", but "netflix.com"
    // is not, although it ends in the same letters.
    for (const QString& entry : hosts)
        if (host == entry || host.endsWith(QLatin1Char('.') + entry))
            return true;
    return false;
}

// The host begins with the label or has it right after a dot.
bool hasLabel(const QString& host, const QString& label)
{
    // Labels are passed with their trailing dot, so "mail." fits "mail.example.com" and
    // "eu.mail.example.com" but not "webmail.example.com".
    return host.startsWith(label) || host.contains(QLatin1Char('.') + label);
}

} // namespace

WriteScene sceneForApp(const std::optional<QString>& appDisplayName)
{
    static const QStringList email{u"outlook"_s, u"thunderbird"_s, u"mail"_s,        u"foxmail"_s,
                                   u"spark"_s,   u"airmail"_s,     u"\u90AE\u4EF6"_s};
    static const QStringList chat{
        u"teams"_s,  u"slack"_s,    u"wechat"_s,       u"\u5FAE\u4FE1"_s, u"\u4F01\u4E1A\u5FAE\u4FE1"_s,
        u"wxwork"_s, u"dingtalk"_s, u"\u9489\u9489"_s, u"\u98DE\u4E66"_s, u"feishu"_s,
        u"lark"_s,   u"discord"_s,  u"telegram"_s,     u"whatsapp"_s,     u"zoom"_s,
        u"skype"_s,  u"qq"_s,       u"messages"_s,     u"\u4FE1\u606F"_s};
    static const QStringList doc{u"word"_s,    u"wps"_s,    u"powerpoint"_s, u"pages"_s,  u"keynote"_s,
                                 u"onenote"_s, u"notion"_s, u"obsidian"_s,   u"typora"_s, u"\u6587\u6863"_s};
    const QString name = appDisplayName.value_or(QString()).toLower();
    // Mail is tested before chat because names can hold words of both lists: "qq mail" contains
    // "mail" and "qq" and has to come out as email. A missing name is empty here and falls through
    // to general.
    if (containsAny(name, email))
        return WriteScene::email;
    if (containsAny(name, chat))
        return WriteScene::chat;
    if (containsAny(name, doc))
        return WriteScene::doc;
    return WriteScene::general;
}

WriteScene sceneForContext(const std::optional<QString>& appDisplayName, const std::optional<QString>& host)
{
    const QString h = host.value_or(QString()).toLower();
    // The app name counts only without a host. A host that matches no list gives general, even if
    // the app's name would have matched.
    if (h.isEmpty())
        return sceneForApp(appDisplayName);
    static const QStringList social{u"x.com"_s,         u"twitter.com"_s, u"linkedin.com"_s,
                                    u"facebook.com"_s,  u"reddit.com"_s,  u"threads.net"_s,
                                    u"instagram.com"_s, u"weibo.com"_s,   u"xiaohongshu.com"_s};
    static const QStringList chat{u"slack.com"_s,    u"teams.microsoft.com"_s, u"teams.live.com"_s,
                                  u"discord.com"_s,  u"web.whatsapp.com"_s,    u"web.telegram.org"_s,
                                  u"messenger.com"_s};
    static const QStringList doc{u"docs.google.com"_s, u"notion.so"_s,      u"notion.site"_s,  u"quip.com"_s,
                                 u"confluence"_s,      u"feishu.cn/docx"_s, u"larksuite.com"_s};
    if (hasLabel(h, u"mail."_s) || hasLabel(h, u"outlook."_s))
        return WriteScene::email;
    if (onHost(h, social))
        return WriteScene::social;
    if (onHost(h, chat))
        return WriteScene::chat;
    // A substring test, unlike the two above, which lets the bare word "confluence" match under
    // any domain, as in "confluence.example.com".
    if (containsAny(h, doc))
        return WriteScene::doc;
    return WriteScene::general;
}

// The raw value is part of the text key, as in "scene.email", so changing one in the enum's table
// also changes the key looked up here.
QString sceneLabelKey(WriteScene scene)
{
    const QString key = QStringLiteral("scene.") + rawValue(scene); // every scene has its key in the packs
    return L::text(key);
}

} // namespace vantrop
