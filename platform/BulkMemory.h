// Memory for the large arrays of a long list (the result list's rows and
// texts). Each first touch of a 4 KiB page costs a page fault, and in the
// virtual machines the tool also runs in a fault takes tens of microseconds:
// a list of 65,000 rows would spend most of its refill there. Arrays of a
// megabyte and more are therefore mapped on their own and backed by 2 MiB
// pages where the system offers them; smaller ones come from the heap. The
// many small records of such a list come from a SlotPool over the same
// large pages.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace qamo {

void* AllocateBulk(std::size_t bytes);
void FreeBulk(void* memory, std::size_t bytes) noexcept;

// A standard allocator over AllocateBulk, for std::vector.
template <class T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBulk(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { FreeBulk(memory, count * sizeof(T)); }

    template <class U>
    bool operator==(const BulkAllocator<U>&) const noexcept {
        return true;
    }
};

// Blocks of one size carved from 2 MiB chunks of bulk memory. A chunk goes
// back to the system when its last block is freed.
class SlotPool {
public:
    explicit SlotPool(std::size_t slotSize);
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    void* Allocate();
    void Free(void* slot) noexcept;

private:
    struct Chunk;
    Chunk* ChunkWithRoom();

    std::size_t m_slotSize;
    std::mutex m_mutex;
    std::vector<Chunk*> m_chunks;
    Chunk* m_current = nullptr;
};

}  // namespace qamo
