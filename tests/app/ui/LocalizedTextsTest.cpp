/*
 * Checks that QML bindings on `Ui.L` show the current language and follow a switch, and that the
 * texts of the available language packs can be drawn without missing glyphs. The language is
 * process-wide state in `L`, so the fixture returns to English and turns the pseudo language off
 * after each test.
 */
#include "core/foundation/L.h"

#include "support/QuickViews.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

class LocalizedTextsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        L::setLanguage(L::englishTag);
        L::setAllowPseudo(false);
    }

    test::QuickViews views;
};

TEST_F(LocalizedTextsTest, BindingsFollowTheInterfaceLanguage)
{
    L::setAllowPseudo(true);
    L::setLanguage(L::englishTag);
    auto view = views.show(uR"(import QtQuick
import Vantrop.Ui as Ui
Item {
    property string plain: Ui.L.text("app.needLogin")
    property string filled: Ui.L.text("password.need.length", {min: 8})
    property string missing: Ui.L.text("no.such.key")
    property string error: Ui.L.errorText("")
})"_qs);
    ASSERT_TRUE(view);
    QObject* root = view->rootObject();
    EXPECT_EQ(root->property("plain").toString(), L::text(u"app.needLogin"_qs));
    EXPECT_EQ(root->property("filled").toString(), u"at least 8 characters"_qs);
    // An unknown key comes back as the key itself, so a gap shows on screen instead of an empty
    // label.
    EXPECT_EQ(root->property("missing").toString(), u"no.such.key"_qs);
    EXPECT_EQ(root->property("error").toString(), L::text(u"error.unknown"_qs));

    L::setLanguage(L::pseudoTag);
    const QString pseudo = L::text(u"app.needLogin"_qs);
    // If both texts were equal, the wait below would succeed at once and prove nothing.
    ASSERT_NE(pseudo, root->property("plain").toString());
    // The switch is announced to the views on the next turn of the loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->property("plain").toString() == pseudo; }));
}

// Every text of every pack has a glyph for each of its characters in the interface font or the fonts the system
// falls back to: no boxes for Hangul, kana or Han characters.
TEST_F(LocalizedTextsTest, EveryPackIsDrawnWithRealGlyphs)
{
    // Laying the text out applies font fallback, so the runs may come from several fonts. Glyph
    // index 0 is a font's own sign for a missing character.
    const auto lacksGlyphs = [](const QString& text) {
        QTextLayout layout(text, QGuiApplication::font());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Only one line is created, so it is made wide enough to hold the whole text; anything
        // wrapped past it would go unchecked.
        line.setLineWidth(1e6);
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            for (const quint32 glyph : run.glyphIndexes())
                if (glyph == 0)
                    return true;
        return false;
    };
    const L::Catalog& catalog = L::shared().catalog();
    for (const QString& tag : L::availableLanguages()) {
        SCOPED_TRACE(tag.toStdString());
        const L::Texts texts = catalog.pack(tag);
        // An empty pack would pass the loop below without a single check.
        ASSERT_FALSE(texts.isEmpty());
        QStringList missing;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (lacksGlyphs(it.value()))
                missing.append(it.key());
        EXPECT_TRUE(missing.isEmpty()) << missing.size() << " texts, " << missing.mid(0, 5).join(u' ').toStdString();
    }
}

} // namespace
