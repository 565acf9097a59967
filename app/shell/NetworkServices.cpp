#include "app/shell/NetworkServices.h"

#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/signin/SystemBrowser.h"
#include "core/account/AccountRequests.h"
#include "core/account/DesktopSignIn.h"
#include "core/api/ApiClient.h"
#include "core/bridge/BridgeDispatcher.h"
#include "core/foundation/SettingsStore.h"
#include "core/language/AskFollowupClient.h"
#include "core/language/AskService.h"
#include "core/language/ExpressService.h"
#include "core/language/ResultFollowupClient.h"
#include "core/language/RouteClient.h"
#include "core/language/TranslateService.h"
#include "core/library/CategoryCache.h"
#include "core/library/LibraryService.h"
#include "core/writing/GrammarNotesClient.h"
#include "core/writing/WriteService.h"

namespace vantrop {

NetworkServices::NetworkServices() : m_askFeed(std::make_unique<AskFeed>()) {}

NetworkServices::~NetworkServices() = default;

void NetworkServices::start(ApiClient& api, AccountRequests& account, RetryQueue& queue, RecentSaves& recent,
                            SettingsStore& settings, std::function<std::optional<QString>()> native)
{
    m_api = &api;
    SettingsStore* store = &settings;
    m_translator = std::make_unique<TranslateService>(api, 100, std::move(native));
    m_writer = std::make_unique<WriteService>(
        api,
        [store] {
            const AppSettings settings = store->settings();
            return WriteService::Stats{settings.usageMode, settings.writingStats};
        },
        50);
    m_expresser = std::make_unique<ExpressService>(api, 100);
    m_followups = std::make_unique<ResultFollowupClient>(api);
    m_asker = std::make_unique<AskService>(api, 50);
    m_askFollowups = std::make_unique<AskFollowupClient>(api);
    m_router = std::make_unique<RouteClient>(api);

    m_library = std::make_unique<LibraryService>(api, queue, recent);
    m_bridge =
        std::make_shared<BridgeDispatcher>(api, *m_translator, *m_library, [store] { return store->settings(); });
    m_browserSignIn = std::make_unique<DesktopSignIn>(account, systemBrowser());
    m_categoryCache = std::make_unique<CategoryCache>(api);
}

GrammarNotesSource& NetworkServices::grammarNotes()
{
    if (!m_grammarNotes)
        m_grammarNotes = std::make_unique<GrammarNotesClient>(*m_api);
    return *m_grammarNotes;
}

AskRouting& NetworkServices::router()
{
    return *m_router;
}

void NetworkServices::clearServiceCaches()
{
    m_translator->clearCache();
    m_writer->clear();
    m_expresser->clearCaches();
    m_asker->clearCaches();
}

} // namespace vantrop
