#include "widgets/iLS_item.h"

#include "platform/BulkMemory.h"
#include "widgets/ListTypes.h"

namespace qamo {

namespace {

// Address sanitizer builds keep one heap block per record, so that it still
// sees every use of a freed record.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledRecords = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooledRecords = false;
#else
constexpr bool kPooledRecords = true;
#endif
#else
constexpr bool kPooledRecords = true;
#endif

// Never destroyed: a record freed during the program's exit still finds it.
SlotPool& RecordPool() {
    static SlotPool* pool = new SlotPool(sizeof(iLS_item));
    return *pool;
}

}  // namespace

void* iLS_item::operator new(std::size_t size) {
    if (!kPooledRecords || size != sizeof(iLS_item)) return ::operator new(size);
    return RecordPool().Allocate();
}

void iLS_item::operator delete(void* memory, std::size_t size) noexcept {
    if (!kPooledRecords || size != sizeof(iLS_item)) {
        ::operator delete(memory);
        return;
    }
    RecordPool().Free(memory);
}

iLS_item::~iLS_item() {
    subItems.clear();
    ReleaseCachedObjects();
    buffers.reset();
    rowStyle.reset();
    selStyle.reset();
    progressFormat.clear();
    progressFormat.shrink_to_fit();
}

void iLS_item::ReleaseCachedObjects() {
    // A borrowed first object stays where it is; it belongs to someone else.
    if (cachedObject && cachedObjectOwned) {
        delete cachedObject;
        cachedObject = nullptr;
        cachedObjectOwned = false;
    }
    secondCachedObject.reset();
}

std::unique_ptr<iLS_item> NewListRecord() {
    try {
        return std::make_unique<iLS_item>();
    } catch (const std::bad_alloc&) {
        throw ListOutOfMemory();
    }
}

void CellRecords::MakeSlots() const {
    if (m_slots.size() != m_count) m_slots.resize(m_count);
}

CellRecords::Slot& CellRecords::Reach(std::size_t index) const {
    if (index >= m_count) throw ListInvalidArgument("cell record index out of range");
    MakeSlots();
    Slot& slot = m_slots[index];
    if (!slot) slot = NewListRecord();
    return slot;
}

CellRecords::Slot& CellRecords::operator[](std::size_t index) { return Reach(index); }

const CellRecords::Slot& CellRecords::operator[](std::size_t index) const { return Reach(index); }

void CellRecords::ReachAll() const {
    for (std::size_t i = 0; i < m_count; ++i) Reach(i);
}

std::vector<CellRecords::Slot>::const_iterator CellRecords::begin() const {
    ReachAll();
    return m_slots.cbegin();
}

std::vector<CellRecords::Slot>::const_iterator CellRecords::end() const {
    ReachAll();
    return m_slots.cend();
}

void CellRecords::insert(std::size_t at, Slot record) {
    if (at > m_count) at = m_count;
    if (m_slots.empty() && !record) {
        ++m_count;  // still nothing reached: the fresh record is made later
        return;
    }
    MakeSlots();
    m_slots.insert(m_slots.begin() + std::ptrdiff_t(at), std::move(record));
    ++m_count;
}

void CellRecords::erase(std::size_t at) {
    if (at >= m_count) throw ListInvalidArgument("cell record index out of range");
    if (!m_slots.empty()) m_slots.erase(m_slots.begin() + std::ptrdiff_t(at));
    --m_count;
}

void CellRecords::resize(std::size_t count) {
    if (!m_slots.empty()) m_slots.resize(count);
    m_count = count;
}

void CellRecords::clear() {
    // Each record frees what it owns, in column order.
    for (Slot& slot : m_slots) slot.reset();
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}

}  // namespace qamo
