#include "platform/BulkMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace qamo {

namespace {

constexpr std::size_t kBulkThreshold = std::size_t(1) << 20;
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t MappedSize(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void* AllocateBulk(std::size_t bytes) {
    if (bytes < kBulkThreshold) return ::operator new(bytes);
    // Whole large pages; a mapping is aligned to them only by luck, so ask
    // for one more and cut it to the boundary.
    const std::size_t size = MappedSize(bytes);
    void* mapped =
        ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    // Pointer arithmetic from the mapping, not integers turned back into
    // pointers: the compiler keeps track of where they point.
    char* const start = static_cast<char*>(mapped);
    const std::size_t offset =
        (kLargePage - reinterpret_cast<std::uintptr_t>(start) % kLargePage) % kLargePage;
    char* const aligned = start + offset;
    if (offset > 0) ::munmap(start, offset);
    if (kLargePage > offset) ::munmap(aligned + size, kLargePage - offset);
    // Advice only: without large pages the mapping works with small ones.
    ::madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void FreeBulk(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (bytes < kBulkThreshold) {
        ::operator delete(memory);
        return;
    }
    ::munmap(memory, MappedSize(bytes));
}

// A chunk starts with this header; its slots follow. Chunks are aligned to
// their size, so a slot finds its chunk by masking its address.
struct SlotPool::Chunk {
    void* freeList = nullptr;   // slots freed since, each holding the next
    char* untouched = nullptr;  // slots never handed out start here
    char* end = nullptr;
    std::size_t live = 0;

    bool HasRoom() const { return freeList || untouched < end; }
};

SlotPool::SlotPool(std::size_t slotSize)
    : m_slotSize(std::max(
          (slotSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t),
          sizeof(void*))) {}

SlotPool::~SlotPool() {
    for (Chunk* chunk : m_chunks) FreeBulk(chunk, kLargePage);
}

SlotPool::Chunk* SlotPool::ChunkWithRoom() {
    if (m_current && m_current->HasRoom()) return m_current;
    for (Chunk* chunk : m_chunks)
        if (chunk->HasRoom()) return m_current = chunk;
    void* memory = AllocateBulk(kLargePage);
    auto* chunk = new (memory) Chunk;
    const std::size_t header = (sizeof(Chunk) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                               alignof(std::max_align_t);
    chunk->untouched = static_cast<char*>(memory) + header;
    chunk->end = chunk->untouched + (kLargePage - header) / m_slotSize * m_slotSize;
    try {
        m_chunks.push_back(chunk);
    } catch (...) {
        FreeBulk(memory, kLargePage);
        throw;
    }
    return m_current = chunk;
}

void* SlotPool::Allocate() {
    const std::lock_guard lock(m_mutex);
    Chunk* chunk = ChunkWithRoom();
    void* slot;
    if (chunk->freeList) {
        slot = chunk->freeList;
        chunk->freeList = *static_cast<void**>(slot);
    } else {
        slot = chunk->untouched;
        chunk->untouched += m_slotSize;
    }
    ++chunk->live;
    return slot;
}

void SlotPool::Free(void* slot) noexcept {
    if (!slot) return;
    const std::lock_guard lock(m_mutex);
    // The chunk starts at the large page boundary below the slot.
    char* const bytes = static_cast<char*>(slot);
    auto* chunk = reinterpret_cast<Chunk*>(bytes - reinterpret_cast<std::uintptr_t>(bytes) % kLargePage);
    *static_cast<void**>(slot) = chunk->freeList;
    chunk->freeList = slot;
    if (--chunk->live != 0) return;
    m_chunks.erase(std::find(m_chunks.begin(), m_chunks.end(), chunk));
    if (m_current == chunk) m_current = nullptr;
    FreeBulk(chunk, kLargePage);
}

}  // namespace qamo
