/*
 * Maps prod to productionURL and any other choice to localURL, parsed as a strict QUrl.
 */
#include "core/foundation/Servers.h"

namespace vantrop {

QUrl Servers::baseURL(ServerChoice choice)
{
    const std::string_view url = choice == ServerChoice::prod ? productionURL : localURL;
    return QUrl(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode);
}

} // namespace vantrop
