// The one owner of what xcb hands back to be freed (replies, errors): std::free on destruction.
//
//     const XcbReply<xcb_get_geometry_reply_t> reply{xcb_get_geometry_reply(c, cookie, nullptr)};
//     XcbReply<xcb_generic_error_t> error{xcb_request_check(c, cookie)};
#pragma once

#include <cstdlib>
#include <memory>

namespace vantrop::platform::x11 {

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};

template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// Frees a reply that is only waited for (a round trip).
inline void discardReply(void* reply)
{
    std::free(reply);
}

} // namespace vantrop::platform::x11
