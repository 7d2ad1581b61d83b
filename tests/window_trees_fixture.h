// Fixture of the folder-tree tests: the real shell browse dialogs, opened by the step timers as the
// creation handler arms them.
//
// Once a browse dialog is open, every message of the thread is dispatched inside its loop, and the
// call that opened it does not return until the dialog ends. A test therefore hands RunTrees() a
// script: stages, each a condition and an action. A watcher timer, dispatched by whichever loop is
// innermost, runs each action as soon as its condition holds. After the last stage the dialogs are
// closed (unless the script says it closes them itself), and RunTrees() returns once the loops have
// ended and control is back with the test.
#pragma once

#include "window_fixture.h"

#include <commctrl.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

struct TreeStage {
    std::string what;              // named in the failure when the condition never holds
    std::function<bool()> ready;   // checked at every watcher tick
    std::function<void()> action;  // runs once, inside the dialogs' loops
};

class TreesTest : public MainWindowTest {
protected:
    static constexpr DWORD kTreesTimeoutMs = 20000;

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(DestBrowseDialog == nullptr && SourceBrowseDialog == nullptr)
            << "a browse dialog of an earlier test is still open";
    }

    // Both trees have gone through all their steps.
    bool Embedded() const {
        return !Win->Timer1->Enabled() && !Win->Timer2->Enabled() && DestBrowseDialog && SourceBrowseDialog &&
               DestTreeView && SourceTreeView;
    }

    // Starts both trees as the creation handler does (the timers, steps from the start), then runs
    // the stages; the first stage waits for both trees to be embedded. closesItself: the last action
    // ends the dialogs by its own means, and the test asserts that the loops end without help.
    void RunTrees(std::vector<TreeStage> stages, bool closesItself = false) {
        stages.insert(stages.begin(), TreeStage{"both trees embedded", [this] { return Embedded(); }, [] {}});
        Script script;
        script.stages = std::move(stages);
        script.closesItself = closesItself;
        script.deadline = GetTickCount64() + kTreesTimeoutMs;
        current_ = &script;
        const UINT_PTR watcher = SetTimer(nullptr, 0, 20, Watch);
        ASSERT_NE(watcher, 0u);

        DestBrowseStep = SourceBrowseStep = -1;
        Win->Timer1->SetEnabled(true);
        Win->Timer2->SetEnabled(true);
        // Returns only when the dialogs' loops have given control back.
        const bool finished = PumpUntil([&] { return script.finished; }, kTreesTimeoutMs + 15000);
        KillTimer(nullptr, watcher);
        current_ = nullptr;
        if (Win) {
            Win->Timer1->SetEnabled(false);
            Win->Timer2->SetEnabled(false);
        }
        EXPECT_TRUE(finished) << "the script did not finish";
        for (const std::string& failure : script.failures) ADD_FAILURE() << failure;
        for (HWND dialog : script.dialogsSeen) EXPECT_FALSE(IsWindow(dialog)) << "a browse dialog is still open";
    }

    // The rectangle of a window in its parent's client coordinates.
    static RECT PlaceIn(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        MapWindowPoints(HWND_DESKTOP, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    static ::testing::AssertionResult FillsPanel(HWND window, TPanel* panel) {
        const RECT r = PlaceIn(window);
        if (GetAncestor(window, GA_PARENT) == panel->Handle() && r.left == 0 && r.top == 0 &&
            r.right - r.left == panel->Width() && r.bottom - r.top == panel->Height())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "window at " << r.left << "," << r.top << " size " << r.right - r.left << "x" << r.bottom - r.top
               << (GetAncestor(window, GA_PARENT) == panel->Handle() ? "" : " (another parent)") << ", panel "
               << panel->Width() << "x" << panel->Height();
    }

    // The path of the item selected in a tree view of a browse dialog, as the shell reports it.
    static std::string SelectedText(HWND tree) {
        HTREEITEM item = TreeView_GetSelection(tree);
        return item ? TreeItemText(tree, item) : "";
    }

    // The selected item and the items above it, for failure messages: "Desktop / ... / Name".
    static std::string TreeChain(HWND tree) {
        std::string chain;
        for (HTREEITEM item = TreeView_GetSelection(tree); item; item = TreeView_GetParent(tree, item)) {
            const std::string text = TreeItemText(tree, item);
            chain = chain.empty() ? text : text + " / " + chain;
        }
        return "selected in the tree: " + (chain.empty() ? std::string("nothing") : chain);
    }

    // A path written the way the shell writes it (the long form of every part), for comparing.
    static std::string LongPath(const std::string& path) {
        char buf[MAX_PATH * 2] = "";
        const DWORD n = GetLongPathNameA(path.c_str(), buf, sizeof buf);
        return n > 0 && n < sizeof buf ? std::string(buf, n) : path;
    }

    static bool SamePath(const std::string& a, const std::string& b) {
        return AnsiSameText(ExcludeTrailingBackslash(LongPath(a)), ExcludeTrailingBackslash(LongPath(b)));
    }

private:
    struct Script {
        std::vector<TreeStage> stages;
        size_t next = 0;
        bool closesItself = false;
        bool closed = false;
        bool finished = false;
        bool busy = false;
        bool quitPosted = false;
        ULONGLONG deadline = 0;
        std::vector<std::string> failures;
        std::vector<HWND> dialogsSeen;
    };

    static void Remember(Script& s, HWND dialog) {
        if (!dialog) return;
        for (HWND d : s.dialogsSeen)
            if (d == dialog) return;
        s.dialogsSeen.push_back(dialog);
    }

    static bool AnyDialogOpen(const Script& s) {
        for (HWND d : s.dialogsSeen)
            if (IsWindow(d)) return true;
        return false;
    }

    static void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
        Script* s = current_;
        if (!s || s->busy || s->finished) return;
        s->busy = true;
        Remember(*s, DestBrowseDialog);
        Remember(*s, SourceBrowseDialog);
        const bool late = GetTickCount64() > s->deadline;
        if (s->next < s->stages.size()) {
            TreeStage& stage = s->stages[s->next];
            if (stage.ready()) {
                ++s->next;
                stage.action();
                Remember(*s, DestBrowseDialog);
                Remember(*s, SourceBrowseDialog);
            } else if (late) {
                s->failures.push_back("never came about: " + stage.what);
                s->next = s->stages.size();
                s->closesItself = false;
            }
        }
        if (s->next >= s->stages.size()) {
            if (!s->closesItself && !s->closed) {
                s->closed = true;
                CloseBrowseDialogs();
            }
            if (!AnyDialogOpen(*s)) {
                // The test sees this only once the loops have let control go.
                s->finished = true;
            } else if (late && !s->closed) {
                s->failures.push_back("the browse dialogs' loops did not end");
                s->closed = true;
                CloseBrowseDialogs();
            } else if (GetTickCount64() > s->deadline + 5000 && !s->quitPosted) {
                // Closing them did not help either: a quit message ends every dialog loop.
                s->failures.push_back("closing the browse dialogs did not end their loops");
                s->quitPosted = true;
                PostQuitMessage(0);
            }
        }
        s->busy = false;
    }

    static inline Script* current_ = nullptr;
};
