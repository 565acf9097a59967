#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace vantrop::json {

// Memory for the containers (arrays and object members) of one large parsed document: blocks are cut from a few
// big chunks, and the arena frees its chunks when the last of its blocks is released, on whatever thread that
// happens. Every block holds the arena alive, so a container moved out of its document stays valid after the
// document dies; a copy of a container is made on the heap and holds nothing of the arena.
class Arena {
public:
    // While an Arena::Scope is open on a thread, BlockAllocator allocations on that thread come from its arena.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Arena* m_arena;
        Arena* m_outer;
    };

    // A block of `bytes` from the thread's open arena, else from the heap; aligned for any JSON value.
    static void* allocate(std::size_t bytes)
    {
        if (Arena* const arena = s_open)
            return arena->cut(bytes);
        auto* const header = static_cast<Arena**>(::operator new(headerBytes + bytes));
        *header = nullptr;
        return header + 1;
    }

    // Returns a block from allocate(); thread-safe for arena blocks.
    static void release(void* block) noexcept
    {
        if (!block)
            return;
        Arena** const header = static_cast<Arena**>(block) - 1;
        if (Arena* const arena = *header)
            arena->releaseBlocks(1);
        else
            ::operator delete(header);
    }

private:
    // Each block is preceded by the arena it was cut from, or null for a heap block.
    static constexpr std::size_t headerBytes = sizeof(Arena*);
    static thread_local Arena* s_open;

    struct Chunk;
    Arena() = default;
    ~Arena();
    void* cut(std::size_t bytes);
    Chunk* newChunk(std::size_t bytes);
    void releaseBlocks(std::ptrdiff_t count) noexcept;

    static constexpr std::ptrdiff_t scopeHold = std::ptrdiff_t(1) << 40; // held while its scope is open

    Chunk* m_chunks = nullptr;
    char* m_cursor = nullptr;
    char* m_limit = nullptr;
    std::ptrdiff_t m_cut = 0; // blocks cut while the scope was open, counted without atomics
    std::atomic<std::ptrdiff_t> m_live{scopeHold};
};

// A stateless allocator over Arena: equal instances, so containers move and swap as with std::allocator.
template <class T> struct BlockAllocator {
    using value_type = T;
    using is_always_equal = std::true_type;

    constexpr BlockAllocator() noexcept = default;
    template <class U> constexpr BlockAllocator(const BlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t) / 2, "blocks are aligned to 8 bytes");
        if (count > std::size_t(-1) / 2 / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(Arena::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t) noexcept { Arena::release(block); }

    template <class U> constexpr bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};

} // namespace vantrop::json
