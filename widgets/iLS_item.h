// The record that travels with every row of CListCtrlEx (and with every further
// cell of a row): the row's item data, its format bits and background colour,
// and the fields of the special cell formats (marker strip, icons, progress
// bar, check box) that the tool itself never assigns but that the list keeps,
// frees and consults.
#pragma once

#include "scan/Palette.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace qamo {

// Format bits of iLS_item::format.
inline constexpr std::uint32_t ILSF_STYLE_MASK = 0x0F;  // any of these sets `styled`
inline constexpr std::uint32_t ILSF_BKCOLOR = 0x20;     // `color` is the background
inline constexpr std::uint32_t ILSF_MARKER = 0x100;
inline constexpr std::uint32_t ILSF_FILEICON = 0x200;
inline constexpr std::uint32_t ILSF_IMAGE = 0x400;
inline constexpr std::uint32_t ILSF_PROGRESS = 0x800;
inline constexpr std::uint32_t ILSF_CHECKBOX = 0x1000;

// A drawing object cached by a special cell format (bitmap, icon, ...).
class CachedDrawing {
public:
    virtual ~CachedDrawing() = default;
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

    std::intptr_t userData = 0;
    bool hasUserData = false;
    std::uint32_t format = 0;
    bool styled = false;
    Colorref color = 0;
    std::vector<std::unique_ptr<iLS_item>> subItems;  // cells 1..n-1 of a row record
    std::unique_ptr<iLS_item> rowStyle;
    std::unique_ptr<iLS_item> selStyle;
    CachedDrawing* cachedObject = nullptr;
    bool cachedObjectOwned = false;
    std::unique_ptr<CachedDrawing> secondCachedObject;
    std::array<std::unique_ptr<std::uint8_t[]>, 5> buffers;
    std::array<std::int32_t, 5> bufferSizes{};
    std::uint32_t iconLookupFlag = 0;
    std::int32_t progress = 0;  // percent; negative = no bar
    bool progressText = false;
    std::string progressFormat;  // empty = "%d%%"
    std::int32_t checkState = 0;
    bool enabled = true;
};

// A row or cell record could not be allocated.
class ListOutOfMemory : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "list record allocation failed"; }
};

// Allocates a record with its initial values; ListOutOfMemory when that fails.
std::unique_ptr<iLS_item> NewListRecord();

}  // namespace qamo
