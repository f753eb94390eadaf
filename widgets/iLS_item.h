// The record that travels with every row of CListCtrlEx (and with every further
// cell of a row): the row's item data, its format bits and background colour,
// and the fields of the special cell formats (marker strip, icons, progress
// bar, check box) that the tool itself never assigns but that the list keeps,
// frees and consults.
#pragma once

#include "scan/ListRecordFormat.h"
#include "scan/Palette.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qamo {

// A drawing object cached by a special cell format (bitmap, icon, ...).
class CachedDrawing {
public:
    virtual ~CachedDrawing() = default;
};

struct iLS_item;

// The cell records of a row record, one per further column, in column order.
// A cell record is made when it is first reached (by index or by iteration):
// until then the cell has the initial values, and a row whose cells nobody
// touches costs no allocation for them. Reaching a record through a const
// container makes it too, so every element anyone sees is a real record.
class CellRecords {
public:
    using Slot = std::unique_ptr<iLS_item>;

    CellRecords() = default;
    CellRecords(const CellRecords&) = delete;
    CellRecords& operator=(const CellRecords&) = delete;

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    Slot& operator[](std::size_t index);
    const Slot& operator[](std::size_t index) const;
    std::vector<Slot>::const_iterator begin() const;
    std::vector<Slot>::const_iterator end() const;

    // A null record stands for a fresh one, made when it is reached.
    void insert(std::size_t at, Slot record = nullptr);
    void push_back(Slot record = nullptr) { insert(m_count, std::move(record)); }
    void erase(std::size_t at);
    void resize(std::size_t count);
    void clear();

private:
    void MakeSlots() const;
    Slot& Reach(std::size_t index) const;
    void ReachAll() const;

    // Empty while no record has been reached, else m_count slots.
    mutable std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// Five owned byte buffers with their sizes. They sit behind one pointer in a
// record because no operation of this tool ever fills one.
struct DataBuffers {
    std::array<std::unique_ptr<std::uint8_t[]>, 5> data;
    std::array<std::int32_t, 5> sizes{};
};

struct iLS_item {
    iLS_item() = default;
    iLS_item(const iLS_item&) = delete;
    iLS_item& operator=(const iLS_item&) = delete;
    // Frees what the record owns in a fixed order: cell records, cached
    // objects, buffers, row and selection style records, the format string.
    ~iLS_item();

    // Destroys the first cached object if the record owns it, and the second.
    void ReleaseCachedObjects();

    // A long list holds one record per row; they come from a pool of large
    // pages (platform/BulkMemory.h) instead of one heap block each.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    std::intptr_t userData = 0;
    bool hasUserData = false;
    std::uint32_t format = 0;
    bool styled = false;
    Colorref color = 0;
    CellRecords subItems;  // cells 1..n-1 of a row record
    std::unique_ptr<iLS_item> rowStyle;
    std::unique_ptr<iLS_item> selStyle;
    CachedDrawing* cachedObject = nullptr;
    bool cachedObjectOwned = false;
    std::unique_ptr<CachedDrawing> secondCachedObject;
    std::unique_ptr<DataBuffers> buffers;  // null: all five empty, sizes 0
    std::uint32_t iconLookupFlag = 0;
    std::int32_t progress = 0;  // percent; negative = no bar
    bool progressText = false;
    std::string progressFormat;  // empty = "%d%%"
    std::int32_t checkState = 0;
    bool enabled = true;
};

// Allocates a record with its initial values; ListOutOfMemory when that fails.
std::unique_ptr<iLS_item> NewListRecord();

}  // namespace qamo
