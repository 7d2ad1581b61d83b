// The two folder trees: opening and embedding by the step timers, placement after a resize and a
// splitter move, restart, the search for the tree view, and the end of the dialogs' loops.
#include "window_trees_fixture.h"

#include "TestWindows.h"

#include <memory>

namespace {

using test_support::ClassOf;

HWND ParentOf(HWND window) { return GetAncestor(window, GA_PARENT); }

// The tree views lying directly in a panel.
std::vector<HWND> TreeViewsIn(TPanel* panel) {
    std::vector<HWND> trees;
    for (HWND child = GetWindow(panel->Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == "SysTreeView32") trees.push_back(child);
    return trees;
}

void ExpectEmbedded(HWND dialog, HWND tree, TPanel* host, TPanel* park, const char* side) {
    SCOPED_TRACE(side);
    ASSERT_TRUE(IsWindow(dialog));
    ASSERT_TRUE(IsWindow(tree));
    EXPECT_EQ(ClassOf(tree), "SysTreeView32");
    EXPECT_EQ(ParentOf(tree), host->Handle());
    EXPECT_EQ(ParentOf(dialog), park->Handle());
    // On top of the panel's children, so it covers the restart button.
    EXPECT_EQ(GetWindow(host->Handle(), GW_CHILD), tree);
    // No OK and no Cancel; no caption, system menu, sizing frame or title-bar boxes.
    for (int id : {IDOK, IDCANCEL}) {
        HWND button = GetDlgItem(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE) << id;
        EXPECT_FALSE(IsWindowEnabled(button)) << id;
    }
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)) & 0x00CF0000u, 0u);
}

}  // namespace

class TreesEmbedTest : public TreesTest {
protected:
    // Opens a section as a click on its title does and waits, inside the loops, for the fold to end.
    TreeStage OpenSectionStage(int index) {
        return {"section opened", [] { return true; }, [this, index] { Win->OpenSection(index); }};
    }
    TreeStage SectionOpenStage(int index, TPanel* host) {
        return {"section " + std::to_string(index) + " unfolded",
                [this, index, host] {
                    return !Win->Timer3->Enabled() && Win->ScrollBox2->Tag == index && host->Height() > 40;
                },
                [] {}};
    }
};

TEST_F(TreesEmbedTest, BothTreesEndUpInTheirPanels) {
    bool checked = false;
    RunTrees({{"check", [] { return true; },
               [&] {
                   checked = true;
                   ExpectEmbedded(DestBrowseDialog, DestTreeView, Win->Panel3, Win->Panel14, "destination");
                   ExpectEmbedded(SourceBrowseDialog, SourceTreeView, Win->Panel8, Win->Panel14, "source");
                   EXPECT_NE(DestTreeView, SourceTreeView);
                   EXPECT_TRUE(FillsPanel(DestTreeView, Win->Panel3));
                   EXPECT_TRUE(FillsPanel(SourceTreeView, Win->Panel8));
                   // Step 2 put each dialog at the origin of its parking panel, as big as its host panel.
                   const RECT dest = PlaceIn(DestBrowseDialog);
                   EXPECT_EQ(dest.left, 0);
                   EXPECT_EQ(dest.top, 0);
                   EXPECT_EQ(dest.right - dest.left, Win->Panel3->Width());
                   const RECT source = PlaceIn(SourceBrowseDialog);
                   EXPECT_EQ(source.right - source.left, Win->Panel8->Width());
                   // Started without an argument: nothing was preselected.
                   EXPECT_EQ(Win->FDestPath, "");
                   EXPECT_EQ(Win->cbPath->Text(), "");
                   EXPECT_EQ(Win->sourceEdit->Text(), "");
               }}});
    EXPECT_TRUE(checked);
    // Closed: the calls returned, and nothing names the dialogs or their trees any more.
    EXPECT_EQ(DestBrowseDialog, nullptr);
    EXPECT_EQ(SourceBrowseDialog, nullptr);
    EXPECT_EQ(DestTreeView, nullptr);
    EXPECT_EQ(SourceTreeView, nullptr);
    EXPECT_TRUE(TreeViewsIn(Win->Panel3).empty());
    EXPECT_TRUE(TreeViewsIn(Win->Panel8).empty());
}

TEST_F(TreesEmbedTest, DestinationTreeFillsItsPanelAfterEveryResize) {
    int firstWidth = 0, firstHeight = 0;
    RunTrees({OpenSectionStage(3),
              SectionOpenStage(3, Win->Panel3),
              {"resize", [] { return true; },
               [&] {
                   // The grown panel: FormResize fits the tree to it.
                   Win->FormResize(Win);
                   EXPECT_TRUE(FillsPanel(DestTreeView, Win->Panel3));
                   firstWidth = Win->Panel3->Width();
                   firstHeight = Win->Panel3->Height();
                   Win->SetBounds(Win->Left(), Win->Top(), Win->Width() + 120, Win->Height() + 90);
               }},
              {"check", [] { return true; },
               [&] {
                   EXPECT_NE(Win->Panel3->Width(), firstWidth);
                   EXPECT_NE(Win->Panel3->Height(), firstHeight);
                   EXPECT_TRUE(FillsPanel(DestTreeView, Win->Panel3));
                   EXPECT_EQ(GetWindow(Win->Panel3->Handle(), GW_CHILD), DestTreeView);
                   // The dialog itself is pushed so that its frame and caption lie outside the panel.
                   const RECT dialog = PlaceIn(DestBrowseDialog);
                   EXPECT_EQ(dialog.left, -4);
                   EXPECT_EQ(dialog.top, -14);
                   // (Its height is not asserted: the shell's dialog keeps a minimum height of its own.)
                   EXPECT_EQ(dialog.right - dialog.left, Win->Panel3->Width() + 8);
               }}});
}

TEST_F(TreesEmbedTest, SourceTreeFillsItsPanelAfterResizeAndSplitterMove) {
    int heightBefore = 0;
    RunTrees({OpenSectionStage(1),
              SectionOpenStage(1, Win->Panel8),
              {"move the splitter", [] { return true; },
               [&] {
                   Win->FormResize(Win);
                   EXPECT_TRUE(FillsPanel(SourceTreeView, Win->Panel8));
                   heightBefore = Win->Panel8->Height();
                   // The splitter sizes the list above it; the panel below takes what is left.
                   Win->sourceList->SetHeight(Win->sourceList->Height() + 25);
                   Win->Splitter1Moved(Win->Splitter1);
               }},
              {"check", [] { return true; },
               [&] {
                   EXPECT_EQ(Win->Panel8->Height(), heightBefore - 25);
                   EXPECT_TRUE(FillsPanel(SourceTreeView, Win->Panel8));
                   Win->SetBounds(Win->Left(), Win->Top(), Win->Width() + 60, Win->Height() + 40);
                   EXPECT_TRUE(FillsPanel(SourceTreeView, Win->Panel8));
               }}});
}

TEST_F(TreesEmbedTest, RestartOpensAFreshTreeAtTheDestinationPath) {
    test_support::TempFolder folder("trees restart");
    const std::string target = folder.Path() + "\\Chosen";
    ASSERT_TRUE(ForceDirectories(target));
    HWND firstDialog = nullptr, firstTree = nullptr, firstSource = nullptr;
    RunTrees({{"restart both", [] { return true; },
               [&] {
                   firstDialog = DestBrowseDialog;
                   firstTree = DestTreeView;
                   firstSource = SourceBrowseDialog;
                   Win->FDestPath = target;
                   Win->BitBtn3Click(Win->BitBtn3);
                   Win->BitBtn6Click(Win->BitBtn6);
                   EXPECT_EQ(Win->FBrowseStartPath, target);
               }},
              {"new trees embedded",
               [&] { return Embedded() && DestBrowseDialog != firstDialog && SourceBrowseDialog != firstSource; },
               [&] {
                   // The earlier dialog stays open where it is parked; its tree lies under the new one.
                   EXPECT_TRUE(IsWindow(firstDialog));
                   EXPECT_TRUE(IsWindow(firstTree));
                   ExpectEmbedded(DestBrowseDialog, DestTreeView, Win->Panel3, Win->Panel14, "new destination");
                   EXPECT_TRUE(FillsPanel(DestTreeView, Win->Panel3));
                   EXPECT_EQ(TreeViewsIn(Win->Panel3).size(), 2u);
                   // Both new trees selected the destination path at their first step, and reported it.
                   EXPECT_EQ(SelectedText(DestTreeView), "Chosen");
                   EXPECT_EQ(SelectedText(SourceTreeView), "Chosen");
                   EXPECT_TRUE(SamePath(Win->FDestPath, target)) << Win->FDestPath;
                   EXPECT_TRUE(SamePath(Win->cbPath->Text(), target)) << Win->cbPath->Text();
                   EXPECT_TRUE(SamePath(Win->sourceEdit->Text(), target)) << Win->sourceEdit->Text();
               }}});
    // Closing ended the loops of all four dialogs (the script checks each one it saw).
    EXPECT_FALSE(IsWindow(firstDialog));
    EXPECT_FALSE(IsWindow(firstTree));
    EXPECT_TRUE(TreeViewsIn(Win->Panel3).empty());
    EXPECT_EQ(DestBrowseDialog, nullptr);
    EXPECT_EQ(SourceBrowseDialog, nullptr);
}

TEST_F(TreesEmbedTest, RestartButtonsBeforeTheFirstTreeOpenIt) {
    test_support::TempFolder folder("trees first restart");
    Win->FDestPath = folder.Path();
    // A click on the restart button opens the tree even when the creation handler never armed it.
    Win->BitBtn3Click(Win->BitBtn3);
    EXPECT_TRUE(Win->Timer1->Enabled());
    EXPECT_EQ(DestBrowseStep, -1);
    EXPECT_EQ(Win->FBrowseStartPath, folder.Path());
    RunTrees({{"check", [] { return true; },
               [&] {
                   EXPECT_TRUE(SamePath(Win->FDestPath, folder.Path())) << Win->FDestPath;
                   EXPECT_TRUE(SamePath(Win->sourceEdit->Text(), folder.Path())) << Win->sourceEdit->Text();
               }}});
}

TEST_F(TreesEmbedTest, ClosingTheMainWindowEndsTheDialogsLoops) {
    RunTrees({{"close the main window", [] { return true; }, [&] { Win->Close(); }}}, /*closesItself=*/true);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(DestBrowseDialog, nullptr);
    EXPECT_EQ(SourceBrowseDialog, nullptr);
}

TEST_F(TreesEmbedTest, ClosingTheDialogsEndsEveryLoopAfterRestarts) {
    std::vector<HWND> dialogs;
    RunTrees({{"restart the destination", [] { return true; },
               [&] {
                   dialogs.push_back(DestBrowseDialog);
                   Win->BitBtn3Click(Win->BitBtn3);
               }},
              {"second destination tree", [&] { return Embedded() && DestBrowseDialog != dialogs.back(); },
               [&] {
                   dialogs.push_back(DestBrowseDialog);
                   Win->BitBtn3Click(Win->BitBtn3);
               }},
              {"third destination tree", [&] { return Embedded() && DestBrowseDialog != dialogs.back(); },
               [&] {
                   dialogs.push_back(DestBrowseDialog);
                   for (HWND d : dialogs) EXPECT_TRUE(IsWindow(d));
                   EXPECT_EQ(TreeViewsIn(Win->Panel3).size(), 3u);
                   CloseBrowseDialogs();
                   // No step opens a dialog again.
                   EXPECT_FALSE(Win->Timer1->Enabled());
                   EXPECT_FALSE(Win->Timer2->Enabled());
               }}},
             /*closesItself=*/true);
    for (HWND d : dialogs) EXPECT_FALSE(IsWindow(d));
    EXPECT_TRUE(TreeViewsIn(Win->Panel3).empty());
    EXPECT_TRUE(TreeViewsIn(Win->Panel8).empty());
}

TEST_F(TreesEmbedTest, WindowFreedInsideTheLoopsIsLeftAlone) {
    // The window goes while both browse calls are pending: its dialogs go with it, the calls return,
    // and the steps that were waiting on them touch nothing of the freed window.
    RunTrees({{"free the window", [] { return true; }, [&] { FreeWindow(); }}},
             /*closesItself=*/true);
    EXPECT_EQ(DestBrowseDialog, nullptr);
    EXPECT_EQ(SourceBrowseDialog, nullptr);
    MakeWindow();  // the fixture's tear-down frees a window
}

// ---- FindTreeViewChild ----

namespace {

// A tree of plain windows under a hidden top-level one, described by a string: "T" a tree view, "S"
// a static window, "(" ... ")" the children of the window before.
class WindowTree {
public:
    explicit WindowTree(const std::string& shape) {
        root_ = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        size_t i = 0;
        Build(root_, shape, i);
    }
    ~WindowTree() { DestroyWindow(root_); }
    WindowTree(const WindowTree&) = delete;
    WindowTree& operator=(const WindowTree&) = delete;
    HWND Root() const { return root_; }
    // The n-th tree view in the description, from 0.
    HWND Tree(size_t n) const { return n < trees_.size() ? trees_[n] : nullptr; }

private:
    void Build(HWND parent, const std::string& shape, size_t& i) {
        HWND last = nullptr;
        while (i < shape.size()) {
            const char c = shape[i++];
            if (c == ')') return;
            if (c == '(') {
                Build(last, shape, i);
                continue;
            }
            const bool tree = c == 'T';
            last = CreateWindowA(tree ? "SysTreeView32" : "STATIC", "", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr,
                                 nullptr);
            if (tree) trees_.push_back(last);
        }
    }
    HWND root_ = nullptr;
    std::vector<HWND> trees_;
};

struct FindCase {
    const char* shape;
    int expected;  // index of the tree view found, -1 for none
};

}  // namespace

class FindTreeViewChildTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTreeViewChildTest, FindsTheLastTreeOfTheDepthFirstScan) {
    const FindCase c = GetParam();
    WindowTree windows(c.shape);
    HWND expected = c.expected < 0 ? nullptr : windows.Tree(static_cast<size_t>(c.expected));
    EXPECT_EQ(FindTreeViewChild(windows.Root()), expected) << c.shape;
}

INSTANTIATE_TEST_SUITE_P(Shapes, FindTreeViewChildTest,
                         ::testing::Values(FindCase{"", -1},          // no children
                                           FindCase{"SS(S)", -1},     // no tree view anywhere
                                           FindCase{"ST", 0},         // a direct child
                                           FindCase{"S(S(T))", 0},    // deep inside
                                           FindCase{"S(T)S(T)", 1},   // a later find replaces an earlier one
                                           FindCase{"S(T)TS(T)", 1},  // a direct find ends the scan of its level
                                           FindCase{"T(T)", 0},       // a tree view is not searched inside
                                           FindCase{"S(TS(T))S", 0},  // inside, a direct find ends that level too
                                           FindCase{"S(S(T)T)",
                                                    1}));  // the nested level's own find replaces its child's
