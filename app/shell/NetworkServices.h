// The services over the API client that the flows share: translate, write, grammar notes, express, the follow-ups,
// ask and its follow-ups, the route, the ask feed, the library, the category cache, the bridge and the browser
// sign-in. The delegate owns one and builds it once the API client exists.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace vantrop {

class AccountRequests;
class ApiClient;
class AskFeed;
class AskFollowupClient;
class AskRouting;
class AskService;
class BridgeDispatcher;
class CategoryCache;
class DesktopSignIn;
class ExpressService;
class GrammarNotesClient;
class GrammarNotesSource;
class LibraryService;
class RecentSaves;
class ResultFollowupClient;
class RetryQueue;
class RouteClient;
class SettingsStore;
class TranslateService;
class WriteService;

class NetworkServices {
public:
    // Makes the ask feed; the services come with start().
    NetworkServices();
    ~NetworkServices();
    NetworkServices(const NetworkServices&) = delete;
    NetworkServices& operator=(const NetworkServices&) = delete;

    // Builds the services over the API client (the browser sign-in over its account requests), in their order;
    // `native` is the user's first language.
    void start(ApiClient& api, AccountRequests& account, RetryQueue& queue, RecentSaves& recent,
               SettingsStore& settings, std::function<std::optional<QString>()> native);

    TranslateService& translator() { return *m_translator; }
    WriteService& writer() { return *m_writer; }
    // A grammar-notes client over the API client, made on first use.
    GrammarNotesSource& grammarNotes();
    ExpressService& expresser() { return *m_expresser; }
    ResultFollowupClient& followups() { return *m_followups; }
    AskService& asker() { return *m_asker; }
    AskFollowupClient& askFollowups() { return *m_askFollowups; }
    AskRouting& router();
    // The one ask feed of the process, emptied without undo at sign-out and at a server switch.
    AskFeed& askFeed() { return *m_askFeed; }
    // Null before start().
    LibraryService* library() { return m_library.get(); }
    // Held by every panel's requests in flight.
    const std::shared_ptr<BridgeDispatcher>& bridge() const { return m_bridge; }
    DesktopSignIn& browserSignIn() { return *m_browserSignIn; }
    CategoryCache& categoryCache() { return *m_categoryCache; }

    // Empties the answer caches of the translate, write, express and ask services.
    void clearServiceCaches();

private:
    ApiClient* m_api = nullptr;
    std::unique_ptr<TranslateService> m_translator;
    std::unique_ptr<WriteService> m_writer;
    std::unique_ptr<GrammarNotesClient> m_grammarNotes;
    std::unique_ptr<ExpressService> m_expresser;
    std::unique_ptr<ResultFollowupClient> m_followups;
    std::unique_ptr<AskService> m_asker;
    std::unique_ptr<AskFollowupClient> m_askFollowups;
    std::unique_ptr<RouteClient> m_router;
    std::unique_ptr<AskFeed> m_askFeed; // made first; the entries' tasks end before the services go
    std::unique_ptr<LibraryService> m_library;
    std::shared_ptr<BridgeDispatcher> m_bridge;
    std::unique_ptr<DesktopSignIn> m_browserSignIn;
    std::unique_ptr<CategoryCache> m_categoryCache;
};

} // namespace vantrop
