#include "app/panel/PanelSandbox.h"

#include "platform/posix/ChildSandbox.h"

#include <QByteArrayList>
#include <QtGlobal>

namespace vantrop {

namespace {

PanelSandbox& decided()
{
    static PanelSandbox sandbox = PanelSandbox::kept;
    return sandbox;
}

} // namespace

PanelSandbox choosePanelSandbox(const PanelSandboxFacts& facts)
{
    if (facts.root)
        return PanelSandbox::offForRoot;
    if (facts.disableSandboxSet || facts.chromiumFlags.split(' ').contains("--no-sandbox"))
        return PanelSandbox::offAsAsked;
    if (!facts.setuidHelper && facts.userNamespaces && !facts.userNamespaces())
        return PanelSandbox::unavailable;
    return PanelSandbox::kept;
}

PanelSandbox preparePanelSandbox()
{
    PanelSandboxFacts facts;
    facts.root = platform::runsAsRoot();
    facts.disableSandboxSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    facts.setuidHelper = !qEnvironmentVariableIsEmpty("CHROME_DEVEL_SANDBOX");
    facts.chromiumFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    facts.userNamespaces = platform::userNamespacesAvailable;
    decided() = choosePanelSandbox(facts);
    if (decided() == PanelSandbox::offForRoot && !facts.disableSandboxSet)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    return decided();
}

PanelSandbox panelSandbox()
{
    return decided();
}

} // namespace vantrop
