// The interface language of a contact-sheet run. VANTROP_SNAPSHOT_LANGUAGE names it: "qps" (the pseudo-locale), a
// pack's tag ("ja", "vi"), or "longest" (the pack whose texts are the widest in the interface font). Unset, the
// sheets are English and land in build/snapshots; set, every test of the run starts in that language and the sheets
// land in build/snapshots/<name>.
//
//   const QString folder = test::snapshotFolder();
#pragma once

#include "core/foundation/L.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace vantrop::test {

inline QString snapshotLanguageName()
{
    return qEnvironmentVariable("VANTROP_SNAPSHOT_LANGUAGE").trimmed();
}

// The pack whose texts, each in its own language (English where it has none), are the widest in the application's
// font, summed over the English keys; English when no other pack is wider.
inline QString widestLanguage()
{
    const L::Catalog& catalog = L::shared().catalog();
    const L::Texts english = catalog.pack(L::englishTag);
    const QFontMetricsF metrics(QGuiApplication::font());
    QString widest = L::englishTag;
    qreal widestWidth = 0;
    for (const QString& tag : L::availableLanguages()) {
        const L::Texts texts = catalog.pack(tag);
        qreal width = 0;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString text = texts.value(it.key());
            width += metrics.horizontalAdvance(text.isEmpty() ? it.value() : text);
        }
        if (width > widestWidth) {
            widest = tag;
            widestWidth = width;
        }
    }
    return widest;
}

// The tag the run's tests are in: "en" when no language is named.
inline QString snapshotLanguage()
{
    static const QString tag = [] {
        const QString name = snapshotLanguageName();
        if (name.isEmpty())
            return L::englishTag;
        return name == QLatin1String("longest") ? widestLanguage() : name;
    }();
    return tag;
}

// Where the run's contact sheets go.
inline QString snapshotFolder()
{
    const QString name = snapshotLanguageName();
    return name.isEmpty() ? QStringLiteral(VANTROP_SNAPSHOT_DIR) : QStringLiteral(VANTROP_SNAPSHOT_DIR "/") + name;
}

// Switches to the run's language before every test, whatever the test before it left.
class SnapshotLanguageListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        L::setAllowPseudo(true);
        L::setLanguage(snapshotLanguage());
        L::setAllowPseudo(false);
    }
};

// Installs the listener when the run names a language, and notes the language the sheets are in beside them.
inline void installSnapshotLanguage()
{
    if (snapshotLanguageName().isEmpty())
        return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new SnapshotLanguageListener);
    QDir().mkpath(snapshotFolder());
    QFile note(snapshotFolder() + QStringLiteral("/LANGUAGE"));
    if (note.open(QIODevice::WriteOnly))
        note.write(snapshotLanguage().toUtf8() + '\n');
}

} // namespace vantrop::test
