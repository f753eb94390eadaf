// What both windows' colour result lists agree on: the format bits of a row
// record and the name of the event that is set while the list deletes rows
// (a list draws nothing of its own while it is set).
#pragma once

#include <cstdint>

namespace qamo {

// Format bits of a row record's `format`.
inline constexpr std::uint32_t ILSF_STYLE_MASK = 0x0F;  // any of these sets `styled`
inline constexpr std::uint32_t ILSF_BKCOLOR = 0x20;     // `color` is the background
inline constexpr std::uint32_t ILSF_MARKER = 0x100;
inline constexpr std::uint32_t ILSF_FILEICON = 0x200;
inline constexpr std::uint32_t ILSF_IMAGE = 0x400;
inline constexpr std::uint32_t ILSF_PROGRESS = 0x800;
inline constexpr std::uint32_t ILSF_CHECKBOX = 0x1000;

// Every list that opens the event by this name shares it.
inline constexpr char kListDeleteEventName[] = "CListCtrlEx-DeleteEvent";

}  // namespace qamo
