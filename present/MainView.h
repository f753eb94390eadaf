// The primitives a main window offers its command layer (MainPresenter):
// controls are named by their dialog ids (layout/ControlIds.h), and the view
// only sets, reads and draws them. The Qt window (app/) and the Win32 window
// (app/windows/) implement this; tests/present/ drives the presenter over a
// fake. Everything is called on the window's thread; the worker of
// RunWhileLive reaches the window only through RunOnWindowThread.
#pragma once

#include "present/ProtocolShown.h"
#include "present/ResultRow.h"
#include "scan/Palette.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qamo {

class MainView {
public:
    virtual ~MainView() = default;

    // Controls. SetText works on labels, edits, buttons, the address controls
    // (dotted text) and the edit part of a combo box. The status line shows a
    // text too wide for it cut with "…" and the whole text as its tooltip;
    // Text gives the whole text.
    virtual void SetText(int id, const std::string& text) = 0;
    virtual std::string Text(int id) const = 0;
    virtual bool IsChecked(int id) const = 0;
    // Ticks or unticks a check box without the command its click would give.
    virtual void SetChecked(int id, bool checked) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    virtual void Focus(int id) = 0;
    // A combo box's items, the first one selected (none when empty).
    virtual void SetChoices(int id, const std::vector<std::string>& items) = 0;
    // The selected item of a combo box, -1 for none.
    virtual int Selection(int id) const = 0;
    virtual void SetFieldColour(int id, Colorref background) = 0;
    // Paints a control now; id 0 paints the whole window.
    virtual void Repaint(int id) = 0;

    // The result list: emptied, then rows appended at its end (also while
    // a search runs). Throws when the list cannot take a row; the rows so far
    // stay. Cells wider than their column end in "…"; a cell's tooltip is
    // shown when the mouse rests on it.
    virtual void ClearRows() = 0;
    virtual void AppendRows(const std::vector<ResultRow>& rows) = 0;
    // The mark in the list's header: the column the rows are sorted by and
    // the direction, or none (RowOrder::kTableOrder). A click on a header
    // goes to MainPresenter::OnSortColumn; the view never sorts itself.
    virtual void ShowSortColumn(const RowOrder& order) = 0;

    // The rows the user selected, by their place in the list (0: the top
    // row), top to bottom.
    virtual std::vector<std::size_t> SelectedRows() const = 0;
    // Selects the row at place alone and scrolls it into view.
    virtual void SelectRow(std::size_t place) = 0;
    // The menu of the selected rows, at the mouse or (opened by the keyboard)
    // at the current row: the item chosen, nothing when it was closed
    // without a choice. A disabled item cannot be chosen.
    struct MenuItem {
        std::string text;
        bool enabled = true;
    };
    virtual std::optional<std::size_t> ShowRowMenu(const std::vector<MenuItem>& items) = 0;
    // Puts text on the clipboard (lines end in "\n"; the view gives them the
    // platform's line ends).
    virtual void CopyToClipboard(const std::string& text) = 0;
    // Opens url in the user's browser the platform's way, never through a
    // command line; false when no browser could be started.
    virtual bool OpenInBrowser(const std::string& url) = 0;

    // A command under way: the wait cursor, and user input held off but for
    // the ways to close (which the view sends to MainPresenter::OnClose) and
    // for liveControls (a search's "Anhalten", the watch's check box), which
    // keep working as usual.
    virtual void ShowWaitCursor(bool shown) = 0;
    virtual void HoldUserInput(bool held, const std::vector<int>& liveControls) = 0;
    // Runs work on a worker thread while the window stays live (repaints,
    // shows what the worker hands over); returns when it has ended and every
    // call it handed to RunOnWindowThread has run. Rethrows its exception.
    virtual void RunWhileLive(const std::function<void()>& work) = 0;
    // From the worker: runs call on the window's thread and returns after it.
    virtual void RunOnWindowThread(const std::function<void()>& call) = 0;

    // Writes bytes as fileName into a private temporary folder, shows it in
    // the text editor while the window stays live, and removes both after.
    virtual ProtocolShown ShowProtocol(const std::string& fileName, const std::string& bytes) = 0;
    // The file dialog "Speichern unter…": offers the formats (the first one
    // chosen) with suggestedName in the last folder used. Nothing when the
    // user cancelled; else the path as chosen and the index of the format.
    struct SaveFormat {
        std::string label;      // "CSV (*.csv)"
        std::string extension;  // "csv"
    };
    struct SaveTarget {
        std::filesystem::path path;
        std::size_t format = 0;
    };
    virtual std::optional<SaveTarget> AskSaveTarget(const std::string& suggestedName,
                                                    const std::vector<SaveFormat>& formats) = 0;

    // The help window, modal.
    virtual void ShowHelp() = 0;
    // Closes the window for good.
    virtual void CloseWindow() = 0;
};

}  // namespace qamo
