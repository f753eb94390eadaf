// Names for the numeric control ids the code of both windows (Qt and Win32)
// reaches. The values are those of the dialog templates
// (layout/DialogTemplates.cpp), which keep the plain numbers of the original
// resources; the tests find controls by them.
#pragma once

namespace qamo::ids {

// Both dialogs: "Beenden" in the main window, "Schließen" in the help window.
inline constexpr int kIdCloseButton = 2;

// Main window.
inline constexpr int kIdAddressLabel = 1001;
inline constexpr int kIdMacEdit = 1005;
inline constexpr int kIdTestServersButton = 1007;
inline constexpr int kIdVarnoEdit = 1008;
inline constexpr int kIdOstrumEdit = 1009;
inline constexpr int kIdDownloadEdit = 1010;
inline constexpr int kIdAddressCombo = 1014;
inline constexpr int kIdColourList = 1015;
inline constexpr int kIdFreeCountEdit = 1017;
inline constexpr int kIdRangeStart = 1020;
inline constexpr int kIdRangeEnd = 1021;
inline constexpr int kIdSearchFreeButton = 1022;
inline constexpr int kIdLookUpNamesCheck = 1024;
inline constexpr int kIdScanRangeButton = 1025;
inline constexpr int kIdStatusLine = 1026;
inline constexpr int kIdTestServiceCheck = 1027;
inline constexpr int kIdParallelCheck = 1038;
inline constexpr int kIdRefillButton = 1030;
inline constexpr int kIdProfileCombo = 1031;
inline constexpr int kIdShowReachableCheck = 1032;
inline constexpr int kIdShowFreeCheck = 1033;
inline constexpr int kIdDevicesOnlyCheck = 1034;
inline constexpr int kIdPlainList = 1037;
inline constexpr int kIdProtocolButton = 1059;
inline constexpr int kIdSaveAsButton = 1063;
// Sweeps the range again and again and lists what appears, changes or goes.
inline constexpr int kIdWatchCheck = 1064;

// Help window.
inline constexpr int kIdLegendFree = 1039;
inline constexpr int kIdLegendOccupied = 1041;
inline constexpr int kIdLegendDevice = 1042;
inline constexpr int kIdLegendDeviceService = 1043;
inline constexpr int kIdVarnoAddressText = 1054;
inline constexpr int kIdVarnoPortText = 1055;
inline constexpr int kIdOstrumAddressText = 1056;
inline constexpr int kIdOstrumPortText = 1057;
inline constexpr int kIdHelpProfileCombo = 1058;
inline constexpr int kIdVarnoNameText = 1060;
inline constexpr int kIdOstrumNameText = 1062;
// The notes below the legend (texts in the template): the P and S columns,
// vendor and sorting, the filter boxes, the parallel search, stopping, the
// watch.
inline constexpr int kIdHelpNotesHeading = 1071;
inline constexpr int kIdHelpNoteColumns = 1072;
inline constexpr int kIdHelpNoteVendorAndSorting = 1073;
inline constexpr int kIdHelpNoteFilters = 1074;
inline constexpr int kIdHelpNoteParallel = 1075;
inline constexpr int kIdHelpNoteStopping = 1076;
inline constexpr int kIdHelpNoteWatch = 1077;

}  // namespace qamo::ids
