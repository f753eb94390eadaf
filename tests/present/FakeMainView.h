// A main window without a toolkit for the tests of present/: it keeps what
// the presenter sets, answers what it reads, and runs the "worker" at once on
// the calling thread. Hooks let a test act while the work runs.
#pragma once

#include "present/MainView.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qamo::test {

class FakeMainView : public MainView {
public:
    std::map<int, std::string> texts;
    std::set<int> checked;
    std::map<int, bool> enabled;
    std::map<int, std::vector<std::string>> choices;
    std::map<int, int> selection;
    std::map<int, Colorref> fieldColours;
    std::vector<ResultRow> rows;
    int focus = 0;
    int waitCursorDepth = 0;
    bool inputHeld = false;
    std::vector<int> liveControls;  // the controls HoldUserInput let through
    RowOrder sortMark;
    // What AskSaveTarget was offered, and what it answers.
    std::string suggestedSaveName;
    std::vector<SaveFormat> offeredFormats;
    std::optional<SaveTarget> saveAnswer;
    bool closed = false;
    int helpShown = 0;
    // What ShowProtocol was given, and what it answers.
    std::string protocolName, protocolBytes;
    ProtocolShown protocolOutcome;
    // The list's selection, the row menu (what it offered; the item it
    // answers), the clipboard and the URLs the "browser" was given.
    std::vector<std::size_t> selectedRows;
    std::vector<MenuItem> offeredMenu;
    std::optional<std::size_t> menuAnswer;
    std::string clipboard;
    std::vector<std::string> openedUrls;
    bool browserStarts = true;

    // Runs inside RunWhileLive, before the work (the window "during" the command).
    std::function<void()> duringWork;
    // Runs after rows were appended, with them (a click while the window draws them).
    std::function<void(const std::vector<ResultRow>& appended)> onRowsAppended;
    // The rows as they stood when the work had ended (before the refill).
    std::vector<ResultRow> rowsAfterWork;

    void SetText(int id, const std::string& text) override { texts[id] = text; }
    std::string Text(int id) const override {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    bool IsChecked(int id) const override { return checked.count(id) != 0; }
    void SetChecked(int id, bool on) override {
        if (on)
            checked.insert(id);
        else
            checked.erase(id);
    }
    void Enable(int id, bool on) override { enabled[id] = on; }
    void Focus(int id) override { focus = id; }
    void SetChoices(int id, const std::vector<std::string>& items) override {
        choices[id] = items;
        selection[id] = items.empty() ? -1 : 0;
        texts[id] = items.empty() ? std::string() : items.front();
    }
    int Selection(int id) const override {
        const auto found = selection.find(id);
        return found == selection.end() ? -1 : found->second;
    }
    void SetFieldColour(int id, Colorref background) override { fieldColours[id] = background; }
    void Repaint(int) override {}
    void ClearRows() override { rows.clear(); }
    void AppendRows(const std::vector<ResultRow>& more) override {
        rows.insert(rows.end(), more.begin(), more.end());
        if (const auto hook = onRowsAppended) hook(more);
    }
    void ShowWaitCursor(bool shown) override { waitCursorDepth += shown ? 1 : -1; }
    void HoldUserInput(bool held, const std::vector<int>& live) override {
        inputHeld = held;
        liveControls = live;
    }
    void ShowSortColumn(const RowOrder& order) override { sortMark = order; }
    std::optional<SaveTarget> AskSaveTarget(const std::string& suggestedName,
                                            const std::vector<SaveFormat>& formats) override {
        suggestedSaveName = suggestedName;
        offeredFormats = formats;
        return saveAnswer;
    }
    void RunWhileLive(const std::function<void()>& work) override {
        // A copy: the hook may clear duringWork while it runs.
        if (const auto hook = duringWork) hook();
        work();
        rowsAfterWork = rows;
    }
    void RunOnWindowThread(const std::function<void()>& call) override { call(); }
    ProtocolShown ShowProtocol(const std::string& fileName, const std::string& bytes) override {
        protocolName = fileName;
        protocolBytes = bytes;
        return protocolOutcome;
    }
    void ShowHelp() override { ++helpShown; }
    std::vector<std::size_t> SelectedRows() const override { return selectedRows; }
    void SelectRow(std::size_t place) override { selectedRows = {place}; }
    std::optional<std::size_t> ShowRowMenu(const std::vector<MenuItem>& items) override {
        offeredMenu = items;
        return menuAnswer;
    }
    void CopyToClipboard(const std::string& text) override { clipboard = text; }
    bool OpenInBrowser(const std::string& url) override {
        openedUrls.push_back(url);
        return browserStarts;
    }
    void CloseWindow() override { closed = true; }

    // Picks item `index` of a combo box as the user would.
    void Choose(int id, int index) {
        selection[id] = index;
        texts[id] = choices[id].at(static_cast<std::size_t>(index));
    }
    bool Enabled(int id) const {
        const auto found = enabled.find(id);
        return found == enabled.end() || found->second;
    }
};

}  // namespace qamo::test
