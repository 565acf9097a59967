#include "core/foundation/JSONArena.h"

#include <cstdlib>
#include <mutex>

namespace vantrop::json {

namespace {

// Below glibc's mmap threshold, so chunks are recycled heap memory rather than fresh pages.
constexpr std::size_t chunkBytes = 64 * 1024 - 64;
constexpr std::size_t ownChunkAbove = chunkBytes / 4;

// Chunks of finished arenas, kept for the next large document (at most 4 MiB). Taking a chunk from here instead
// of malloc also spares glibc's consolidation of its small free blocks, which every request or release of this
// size would start.
class ChunkPool {
public:
    // A chunk of at least `bytes` (and at most twice that); its size goes to `size`.
    void* take(std::size_t bytes, std::size_t& size)
    {
        {
            const std::lock_guard lock(m_mutex);
            for (std::size_t i = 0; i < m_count; ++i) {
                if (m_kept[i].size >= bytes && m_kept[i].size / 2 <= bytes) {
                    const Kept chunk = m_kept[i];
                    m_kept[i] = m_kept[--m_count];
                    m_bytes -= chunk.size;
                    size = chunk.size;
                    return chunk.memory;
                }
            }
        }
        void* const memory = std::malloc(bytes);
        if (!memory)
            throw std::bad_alloc();
        size = bytes;
        return memory;
    }

    void give(void* memory, std::size_t size) noexcept
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_count < std::size(m_kept) && m_bytes + size <= maxBytes) {
                m_kept[m_count++] = {memory, size};
                m_bytes += size;
                return;
            }
        }
        std::free(memory);
    }

private:
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;
    struct Kept {
        void* memory;
        std::size_t size;
    };
    std::mutex m_mutex;
    Kept m_kept[80];
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
};

ChunkPool& chunkPool()
{
    static ChunkPool* const pool = new ChunkPool; // never destroyed: arenas may die during static destruction
    return *pool;
}

std::size_t roundUp(std::size_t bytes) noexcept
{
    return (bytes + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
}

} // namespace

thread_local Arena* Arena::s_open = nullptr;

struct Arena::Chunk {
    Chunk* next;
    std::size_t size; // with this header
};

Arena::Scope::Scope() : m_arena(new Arena), m_outer(s_open)
{
    s_open = m_arena;
}

Arena::Scope::~Scope()
{
    s_open = m_outer;
    m_arena->releaseBlocks(scopeHold - m_arena->m_cut);
}

Arena::~Arena()
{
    for (Chunk* chunk = m_chunks; chunk;) {
        Chunk* const next = chunk->next;
        chunkPool().give(chunk, chunk->size);
        chunk = next;
    }
}

void* Arena::cut(std::size_t bytes)
{
    const std::size_t size = headerBytes + roundUp(bytes);
    char* block;
    if (size > ownChunkAbove) {
        Chunk* const chunk = newChunk(sizeof(Chunk) + size);
        block = reinterpret_cast<char*>(chunk + 1);
    } else {
        if (std::size_t(m_limit - m_cursor) < size) {
            Chunk* const chunk = newChunk(chunkBytes);
            m_cursor = reinterpret_cast<char*>(chunk + 1);
            m_limit = reinterpret_cast<char*>(chunk) + chunk->size;
        }
        block = m_cursor;
        m_cursor += size;
    }
    *reinterpret_cast<Arena**>(block) = this;
    ++m_cut;
    return block + headerBytes;
}

Arena::Chunk* Arena::newChunk(std::size_t bytes)
{
    std::size_t size = 0;
    auto* const chunk = static_cast<Chunk*>(chunkPool().take(bytes, size));
    chunk->next = m_chunks;
    chunk->size = size;
    m_chunks = chunk;
    return chunk;
}

void Arena::releaseBlocks(std::ptrdiff_t count) noexcept
{
    if (m_live.fetch_sub(count, std::memory_order_acq_rel) == count)
        delete this;
}

} // namespace vantrop::json
