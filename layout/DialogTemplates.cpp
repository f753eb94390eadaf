/*
 * Holds the contents of the two dialogs as constant data: one function for the main window, one
 * for the help window, each giving out a reference to a single table. A row is filled by position
 * in the field order of ControlTemplate, so id, kind, text, x, y, width and height must keep that
 * order; the hidden flag may be left off and is then false. The ids tie the rows to other code:
 * layout/ControlIds.h names many of them and layout/ResizeRules.cpp chooses by them. Renumbering a
 * row therefore means changing those places too.
 */
#include "layout/DialogTemplate.h"

namespace qamo {

// The order of the rows matters as well as their numbers, since it is also the tab order: 1010
// sits at (241, 14), right under 1008, yet comes last. The columns are laid out by hand. The plain
// list runs from x = 244 to 244 + 253 = 497, where the close button ends too (447 + 50), and the
// coloured list starts at 501 and ends at 754, inside the width of 758. Rows 1012 and 1036 carry
// the hidden flag and lie above the coloured list.
const DialogTemplate& MainDialogTemplate() {
    using K = ControlKind;
    // Built on the first call and kept until the program ends; the language makes that first
    // construction happen once even if several threads call together. Being const, the vector
    // never reallocates, so pointers to its rows stay valid.
    static const DialogTemplate dialog{
        102,
        "QAMO-IP",
        758,
        281,
        "Microsoft Sans Serif",
        10,
        {
            {2, K::PushButton, "B&eenden", 447, 263, 50, 16},
            {1000, K::Label, "Eigenschaften dieses PCs", 3, 0, 92, 11},
            {1001, K::Label, "IP:", 5, 12, 13, 12},
            {1004, K::Label, "MAC:", 79, 12, 21, 12},
            {1005, K::ReadOnlyEdit, "", 97, 11, 63, 12},
            {1007, K::PushButton, "Test Varno / Ostrum ", 163, 6, 75, 13},
            {1008, K::ColouredEdit, "", 241, 1, 92, 12},
            {1009, K::ColouredEdit, "", 335, 1, 92, 12},
            {1011, K::EtchedLine, "", 3, 26, 491, 2},
            {1012, K::PushButton, "Test", 639, 11, 39, 9, true},
            {1014, K::ComboDropDown, "", 16, 11, 61, 114},
            {1015, K::ColourListView, "", 501, 33, 253, 226},
            {1016, K::Label, "Anzahl:", 10, 30, 23, 8},
            {1017, K::DigitsEdit, "", 34, 29, 21, 12},
            {1013, K::EtchedLine, "", 4, 64, 234, 2},
            {1019, K::EtchedLine, "", 87, 29, 2, 32},
            {1020, K::IpAddress, "", 93, 31, 68, 11},
            {1021, K::IpAddress, "", 168, 31, 68, 11},
            {1022, K::PushButton, "Suchen nach freien IPs", 10, 45, 73, 14},
            {1023, K::EtchedLine, "", 238, 30, 2, 226},
            {1024, K::CheckBox, "Holen Gerätename", 11, 70, 67, 10},
            {1025, K::PushButton, "IP Bereich durchsuchen", 94, 45, 94, 14},
            {1064, K::CheckBox, "Beobachten", 192, 47, 46, 10},
            {1018, K::EtchedLine, "", 3, 260, 495, 2},
            {1026, K::Label, "Static", 3, 265, 242, 15},
            {1027, K::CheckBox, "Test Zelto Service", 80, 70, 64, 10},
            {1038, K::CheckBox, "Parallel suchen (schnell)", 146, 70, 90, 10},
            {1028, K::EtchedLine, "", 4, 86, 234, 2},
            {1029, K::Label, "Einstellung der Ausgaben", 5, 91, 78, 8},
            {1030, K::PushButton, "Liste neu anzeigen", 149, 91, 85, 14},
            {1032, K::CheckBox, "Alle erreichbare IP Nummern", 9, 100, 98, 10},
            {1033, K::CheckBox, "Alle derzeit freien IP Nummern", 9, 110, 110, 10},
            {1034, K::CheckBox, "Nur Qamo Geräte die erreichbar sind", 9, 120, 120, 10},
            {1035, K::EtchedLine, "", 134, 91, 2, 166},
            {1036, K::DigitsEdit, "", 697, 11, 40, 12, true},
            {1031, K::ComboDropDown, "", 428, 8, 67, 73},
            {1037, K::ListView, "", 244, 33, 253, 226},
            {1063, K::PushButton, "Speichern unter…", 281, 263, 79, 17},
            {1059, K::PushButton, "Protokoll erzeugen", 364, 263, 79, 17},
            {1010, K::ColouredEdit, "", 241, 14, 92, 12},
        }};
    // Gives out the shared table itself. A caller that wants other sizes, such as those for an
    // enlarged window, has to work on its own copy of the rectangles.
    return dialog;
}

// Ids are unique within one dialog only: 1059 is a label here and a button in the main window, and
// 2 closes both, so a control has to be looked up in its own dialog. The notes are stacked by
// hand, too. A note of three lines is 3 * 9 = 27 high, so 1072 covers 138 to 165 and 1073 starts
// at 168. One more line in a note means adding 9 to its height, to the y of every row below it and
// to the dialog's height of 311, because the last note ends at 286 and the button starts at 290.
const DialogTemplate& HelpDialogTemplate() {
    using K = ControlKind;
    // Above the line: the colour legend and the server table. Below it: how
    // to read the list and run a search, in short notes. Their lines are
    // broken by hand and kept well inside the width, so that both windows'
    // fonts show the same lines; 9 units a line, as a Qt line is a little
    // taller than a Windows one.
    static const DialogTemplate dialog{
        9,
        "HILFE",
        266,
        311,
        "MS Shell Dlg",
        8,
        {
            {1040, K::Label, "Farblegende IP Darstellung", 7, 7, 89, 8},
            {1039, K::ColourStatic, "", 7, 19, 86, 20},
            {1041, K::ColourStatic, "", 7, 44, 86, 20},
            {1042, K::ColourStatic, "", 7, 70, 86, 20},
            {1043, K::ColourStatic, "", 7, 94, 86, 20},
            {1045, K::EtchedLine, "", 103, 7, 1, 111},
            {1044, K::Label, "Servereigenschaften zum Test", 113, 7, 106, 8},
            {1058, K::ComboDropDown, "", 113, 18, 89, 73},
            {1059, K::Label, "Varno Server Name:", 113, 32, 71, 11},
            {1060, K::Label, "", 190, 32, 71, 11},
            {1050, K::Label, "Varno Server IP:", 113, 43, 71, 11},
            {1054, K::Label, "", 190, 43, 71, 11},
            {1051, K::Label, "Varno Server Port:", 113, 54, 72, 11},
            {1055, K::Label, "", 190, 54, 72, 11},
            {1061, K::Label, "Ostrum Server Name:", 113, 67, 72, 11},
            {1062, K::Label, "", 190, 67, 72, 11},
            {1052, K::Label, "Ostrum Server IP:", 113, 78, 72, 11},
            {1056, K::Label, "", 189, 78, 72, 11},
            {1053, K::Label, "Ostrum Server Port:", 113, 89, 72, 11},
            {1057, K::Label, "", 190, 89, 72, 11},
            {1070, K::EtchedLine, "", 7, 123, 252, 1},
            {1071, K::Label, "Spalten, Filter und Suche", 7, 127, 150, 8},
            {1072, K::WrappedLabel,
             "P = 1: antwortet auf Ping. S = 1: Port 60117 ist offen (geprüft nur\n"
             "mit „Test Zelto Service“). Cyan: Port 60117 offen – auch bei einem\n"
             "fremden Gerät; dessen Tooltip sagt dann „kein Qamo Gerät“.",
             7, 138, 252, 27},
            {1073, K::WrappedLabel,
             "Hersteller: aus dem MAC-Präfix; „lokal verwaltet“ bei lokal\n"
             "verwalteter MAC. Ein Klick auf einen Spaltenkopf sortiert danach.",
             7, 168, 252, 18},
            {1074, K::WrappedLabel,
             "„Einstellung der Ausgaben“: die drei Haken wählen, welche Zeilen die\n"
             "Liste zeigt, und wirken sofort. Ohne Haken bleibt die Liste leer.",
             7, 189, 252, 18},
            {1075, K::WrappedLabel,
             "„Parallel suchen (schnell)“: alle Ping-Anfragen auf einmal;\n"
             "gleiches Ergebnis, nur schneller.",
             7, 210, 252, 18},
            {1076, K::WrappedLabel,
             "Während einer Suche heißt ihr Knopf „Anhalten“: er hält die Suche an\n"
             "und behält die bisher gefundenen Zeilen. Esc, „Beenden“ und das\n"
             "Schließfeld beenden das Programm.",
             7, 231, 252, 27},
            {1077, K::WrappedLabel,
             "„Beobachten“: durchsucht den Bereich alle 5 s von Neuem und zeigt,\n"
             "was dazukommt („neu“), was geht („weg seit“) und was sich ändert.\n"
             "Linux hört dazu ARP und DHCP mit, Windows liest die Nachbartabelle.",
             7, 259, 252, 27},
            {2, K::PushButton, "Schließen", 209, 290, 50, 14},
        }};
    // The same lifetime as the main table: one object for all callers, with texts that are string
    // literals and so are never freed.
    return dialog;
}

}  // namespace qamo
