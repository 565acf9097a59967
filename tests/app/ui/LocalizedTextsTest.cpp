#include "core/foundation/L.h"

#include "support/QuickViews.h"

#include <QTest>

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
    EXPECT_EQ(root->property("missing").toString(), u"no.such.key"_qs);
    EXPECT_EQ(root->property("error").toString(), L::text(u"error.unknown"_qs));

    L::setLanguage(L::pseudoTag);
    const QString pseudo = L::text(u"app.needLogin"_qs);
    ASSERT_NE(pseudo, root->property("plain").toString());
    // The switch is announced to the views on the next turn of the loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->property("plain").toString() == pseudo; }));
}

} // namespace
