// A small deterministic generator (xorshift), so every run of a benchmark measures the same inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrop::bench {

class Random {
public:
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 16);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    template <class T, std::size_t N> const T& pick(const T (&items)[N]) { return items[below(N)]; }

private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15ULL;
};

} // namespace vantrop::bench
