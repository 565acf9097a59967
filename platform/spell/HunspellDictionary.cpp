#include "platform/spell/SpellDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <hunspell/hunspell.hxx>

#include <mutex>
#include <string>

namespace vantrop::platform {
namespace {

bool isPlainTag(const QString& language)
{
    if (language.isEmpty() || language.size() > 35) {
        return false;
    }
    for (QChar c : language) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool hasPair(const QDir& dir, const QString& name)
{
    return QFileInfo(dir.filePath(name + QStringLiteral(".aff"))).isFile() &&
           QFileInfo(dir.filePath(name + QStringLiteral(".dic"))).isFile();
}

class HunspellDictionary final : public SpellDictionary {
public:
    HunspellDictionary(QString name, std::unique_ptr<Hunspell> hunspell, bool utf8)
        : m_name(std::move(name)), m_hunspell(std::move(hunspell)), m_utf8(utf8)
    {}

    QString name() const override { return m_name; }

    bool isCorrect(const QString& word) const override
    {
        std::string encoded;
        if (m_utf8) {
            encoded = word.toStdString();
        } else {
            for (QChar c : word) {
                if (c.unicode() > 0xFF) {
                    return false; // not writable in the dictionary's Latin-1
                }
            }
            const QByteArray latin1 = word.toLatin1();
            encoded.assign(latin1.constData(), size_t(latin1.size()));
        }
        const std::lock_guard lock(m_mutex);
        return m_hunspell->spell(encoded);
    }

private:
    QString m_name;
    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8;
    mutable std::mutex m_mutex; // Hunspell objects are not safe for concurrent use
};

} // namespace

std::optional<QString> hunspellDictionaryName(const QString& language, const QString& directory)
{
    if (!isPlainTag(language)) {
        return std::nullopt;
    }
    const QDir dir(directory);
    const QString base = QString(language).replace(u'-', u'_');
    if (hasPair(dir, base)) {
        return base;
    }
    if (base == u"en" && hasPair(dir, QStringLiteral("en_US"))) {
        return QStringLiteral("en_US");
    }
    QStringList names = dir.entryList({base + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
    for (QString& file : names) {
        file.chop(4);
        if (hasPair(dir, file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::unique_ptr<SpellDictionary> openHunspellDictionary(const QString& language, const QString& directory)
{
    const std::optional<QString> name = hunspellDictionaryName(language, directory);
    if (!name) {
        return nullptr;
    }
    const QDir dir(directory);
    const QByteArray aff = QFile::encodeName(dir.filePath(*name + QStringLiteral(".aff")));
    const QByteArray dic = QFile::encodeName(dir.filePath(*name + QStringLiteral(".dic")));
    auto hunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    const QString encoding = QString::fromStdString(hunspell->get_dict_encoding()).toUpper();
    bool utf8 = false;
    if (encoding == u"UTF-8") {
        utf8 = true;
    } else if (encoding != u"ISO8859-1" && encoding != u"ISO-8859-1") {
        return nullptr; // an encoding we cannot write words in
    }
    return std::make_unique<HunspellDictionary>(*name, std::move(hunspell), utf8);
}

} // namespace vantrop::platform
