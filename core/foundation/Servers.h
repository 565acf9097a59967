// Which API server to call: the stored choice and its base URL.
#pragma once

#include "core/foundation/BuildConfig.h"
#include "core/foundation/RawEnum.h"

#include <QUrl>

#include <array>
#include <string_view>
#include <utility>

namespace vantrop {

enum class ServerChoice { prod, local };

template <> struct RawValues<ServerChoice> {
    static constexpr std::array<std::pair<ServerChoice, std::string_view>, 2> table{{
        {ServerChoice::prod, "prod"},
        {ServerChoice::local, "local"},
    }};
};

// Base URLs of the servers, fixed by the build.
class Servers {
public:
    static constexpr std::string_view productionURL = build::productionURL;
    static constexpr std::string_view localURL = "http://127.0.0.1:5001";
    static_assert(productionURL.starts_with("https://"), "the production API server must be a TLS address");

    static QUrl baseURL(ServerChoice choice);
};

} // namespace vantrop
