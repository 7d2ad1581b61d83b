// The folder trees' outputs and the select request: a start path, the destination field, a virtual
// item, the source field and the source list.
#include "window_trees_fixture.h"

namespace {

const char kEditNotice[] = "Parent folder has already existed in the list.";

// The child items of a tree item (the root items for none).
std::vector<HTREEITEM> ChildItems(HWND tree, HTREEITEM parent) {
    std::vector<HTREEITEM> items;
    HTREEITEM item = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree);
    for (; item; item = TreeView_GetNextSibling(tree, item)) items.push_back(item);
    return items;
}

}  // namespace

class TreesSelectTest : public TreesTest {
protected:
    test_support::TempFolder folder_{"trees select"};

    std::string Make(const std::string& part) const {
        const std::string path = folder_.Path() + "\\" + part;
        EXPECT_TRUE(ForceDirectories(path)) << path;
        return path;
    }
};

TEST_F(TreesSelectTest, StartPathPreselectsBothTrees) {
    const std::string sub = Make("Start Here");
    const std::string file = sub + "\\given.txt";
    test_support::WriteBytes(file, "x");
    // Started with a path: the trees open at the folder that holds it.
    Argument = file;
    MakeWindow();
    ASSERT_EQ(Win->FBrowseStartPath, sub + "\\");
    RunTrees({{"check", [] { return true; },
               [&] {
                   EXPECT_EQ(SelectedText(DestTreeView), "Start Here");
                   EXPECT_EQ(SelectedText(SourceTreeView), "Start Here");
                   // The trees reported the selection as the shell writes the path.
                   EXPECT_TRUE(SamePath(Win->FDestPath, sub)) << Win->FDestPath;
                   EXPECT_EQ(Win->cbPath->Text(), Win->FDestPath);
                   EXPECT_TRUE(SamePath(Win->sourceEdit->Text(), sub)) << Win->sourceEdit->Text();
                   EXPECT_EQ(Win->sourceEdit->Hint(), Win->sourceEdit->Text());
               }}});
}

TEST_F(TreesSelectTest, TypingAnExistingPathSelectsItAndOtherTextChangesNothing) {
    const std::string target = Make("Typed\\Deeper");
    RunTrees({{"type a path", [] { return true; },
               [&] {
                   // As a user's edit does, the text change runs cbPathChange.
                   Win->cbPath->SetText(target);
                   EXPECT_EQ(SelectedText(DestTreeView), "Deeper") << TreeChain(DestTreeView);
                   EXPECT_TRUE(SamePath(Win->FDestPath, target)) << Win->FDestPath;
                   EXPECT_EQ(Win->cbPath->Text(), Win->FDestPath);
                   const std::string chosen = Win->FDestPath;

                   // A path that does not exist, and a partly typed one, leave tree and outputs alone.
                   for (const std::string& text : {target + "\\Missing", folder_.Path() + "\\Typ"}) {
                       Win->cbPath->SetText(text);
                       EXPECT_EQ(SelectedText(DestTreeView), "Deeper") << text;
                       EXPECT_EQ(Win->FDestPath, chosen) << text;
                       EXPECT_EQ(Win->cbPath->Text(), text);
                   }
                   // The source tree is not asked.
                   EXPECT_EQ(Win->sourceEdit->Text(), "");
               }}});
}

namespace {

// Records the select requests that reach a browse dialog, passing each on.
struct RequestRecorder {
    static inline WNDPROC original = nullptr;
    static inline std::vector<std::string> texts;
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == BFFM_SETSELECTIONA) texts.push_back(reinterpret_cast<const char*>(lp));
        return CallWindowProcW(original, h, msg, wp, lp);
    }
};

}  // namespace

TEST_F(TreesSelectTest, TheTreesReportDoesNotEchoBackIntoTheTree) {
    const std::string target = Make("Echo");
    RunTrees({{"type a path the shell writes otherwise", [] { return true; },
               [&] {
                   RequestRecorder::texts.clear();
                   RequestRecorder::original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                       DestBrowseDialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RequestRecorder::Proc)));
                   // With a trailing backslash: the tree reports the path without it, and writing that
                   // into the field asks the tree for nothing more.
                   Win->cbPath->SetText(target + "\\");
                   SetWindowLongPtrW(DestBrowseDialog, GWLP_WNDPROC,
                                     reinterpret_cast<LONG_PTR>(RequestRecorder::original));
                   EXPECT_EQ(SelectedText(DestTreeView), "Echo") << TreeChain(DestTreeView);
                   EXPECT_TRUE(SamePath(Win->cbPath->Text(), target)) << Win->cbPath->Text();
                   EXPECT_EQ(Win->cbPath->Text(), Win->FDestPath);
                   ASSERT_FALSE(RequestRecorder::texts.empty());
                   EXPECT_EQ(RequestRecorder::texts[0], target + "\\");
                   for (const std::string& text : RequestRecorder::texts)
                       EXPECT_NE(text, Win->FDestPath) << "the field's new text went back to the tree";
               }}});
}

namespace {

// Gives a folder a last-access time long past: the next read of it sets a new one.
void AgeAccessTime(const std::string& folder) {
    HANDLE h =
        CreateFileA(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << folder;
    SYSTEMTIME st{};
    st.wYear = 2001;
    st.wMonth = 2;
    st.wDay = 3;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    EXPECT_TRUE(SetFileTime(h, nullptr, &ft, nullptr));
    CloseHandle(h);
}

}  // namespace

TEST_F(TreesSelectTest, SelectsAPathWhoseFoldersAreReadOnTheWay) {
    // Looking the path up reads each folder on it; a folder whose access time that changes is still
    // found, in both trees.
    const std::string inner = Make("Aged\\Older\\Inner");
    RunTrees({{"select through aged folders", [] { return true; },
               [&] {
                   AgeAccessTime(folder_.Path() + "\\Aged");
                   AgeAccessTime(folder_.Path() + "\\Aged\\Older");
                   SendSelectRequest(DestBrowseDialog, inner);
                   EXPECT_EQ(SelectedText(DestTreeView), "Inner") << TreeChain(DestTreeView);
                   EXPECT_TRUE(SamePath(Win->FDestPath, inner)) << Win->FDestPath;

                   AgeAccessTime(folder_.Path() + "\\Aged");
                   AgeAccessTime(folder_.Path() + "\\Aged\\Older");
                   SendSelectRequest(SourceBrowseDialog, inner);
                   EXPECT_EQ(SelectedText(SourceTreeView), "Inner") << TreeChain(SourceTreeView);
                   EXPECT_TRUE(SamePath(Win->sourceEdit->Text(), inner)) << Win->sourceEdit->Text();

                   // Back up and down again, now that the tree has listed the aged folders.
                   SendSelectRequest(DestBrowseDialog, folder_.Path());
                   AgeAccessTime(folder_.Path() + "\\Aged\\Older");
                   SendSelectRequest(DestBrowseDialog, inner);
                   EXPECT_EQ(SelectedText(DestTreeView), "Inner") << TreeChain(DestTreeView);
                   EXPECT_TRUE(SamePath(Win->FDestPath, inner)) << Win->FDestPath;
               }}});
}

TEST_F(TreesSelectTest, AFileIsNotFoundInTheDestinationTree) {
    const std::string sub = Make("Only Folders");
    const std::string file = sub + "\\not here.txt";
    test_support::WriteBytes(file, "x");
    RunTrees({{"ask for a file", [] { return true; },
               [&] {
                   SendSelectRequest(DestBrowseDialog, sub);
                   ASSERT_EQ(SelectedText(DestTreeView), "Only Folders") << TreeChain(DestTreeView);
                   const std::string chosen = Win->FDestPath;
                   SendSelectRequest(DestBrowseDialog, file);
                   EXPECT_EQ(SelectedText(DestTreeView), "Only Folders") << TreeChain(DestTreeView);
                   EXPECT_EQ(Win->FDestPath, chosen);
                   EXPECT_EQ(Win->cbPath->Text(), chosen);
               }}});
}

TEST_F(TreesSelectTest, AVirtualItemGivesTheEmptyPath) {
    const std::string target = Make("Real");
    RunTrees({{"select a virtual item", [] { return true; },
               [&] {
                   SendSelectRequest(DestBrowseDialog, target);
                   ASSERT_TRUE(SamePath(Win->FDestPath, target)) << Win->FDestPath << "; " << TreeChain(DestTreeView);
                   // Under the desktop lies at least one item without a file-system path (the
                   // computer); picking it empties the destination.
                   bool found = false;
                   for (HTREEITEM root : ChildItems(DestTreeView, nullptr)) {
                       TreeView_Expand(DestTreeView, root, TVE_EXPAND);
                       for (HTREEITEM item : ChildItems(DestTreeView, root)) {
                           TreeView_SelectItem(DestTreeView, item);
                           if (Win->FDestPath.empty()) {
                               found = true;
                               break;
                           }
                       }
                       if (found) break;
                   }
                   ASSERT_TRUE(found) << "no virtual item under the desktop";
                   EXPECT_EQ(Win->cbPath->Text(), "");
               }}});
}

TEST_F(TreesSelectTest, ASelectedFileFillsTheSourceFieldAndAddTakesIt) {
    const std::string sub = Make("Pick");
    const std::string file = sub + "\\picked.txt";
    test_support::WriteBytes(file, "x");
    RunTrees({{"select a file", [] { return true; },
               [&] {
                   // The field shows the edit notice, as after a refused "Add".
                   Win->sourceEdit->SetText(kEditNotice);
                   Win->sourceEdit->SetEnabled(false);
                   SendSelectRequest(SourceBrowseDialog, file);
                   EXPECT_EQ(SelectedText(SourceTreeView), "picked.txt") << TreeChain(SourceTreeView);
                   EXPECT_TRUE(SamePath(Win->sourceEdit->Text(), file)) << Win->sourceEdit->Text();
                   EXPECT_EQ(Win->sourceEdit->Hint(), Win->sourceEdit->Text());
                   EXPECT_TRUE(Win->sourceEdit->Enabled());
                   // The destination tree is not asked.
                   EXPECT_EQ(Win->FDestPath, "");

                   Win->sourceButtonAddClick(Win->sourceButtonAdd);
                   ASSERT_EQ(Sources().size(), 1u);
                   EXPECT_TRUE(SamePath(Sources()[0], file)) << Sources()[0];
               }}});
}

TEST_F(TreesSelectTest, ClickingASourceListEntrySelectsItInTheSourceTree) {
    const std::string sub = Make("Listed");
    const std::string file = sub + "\\entry.txt";
    test_support::WriteBytes(file, "x");
    const std::string other = Make("Other Folder");
    ASSERT_EQ(Win->AddSource(file), 0);
    ASSERT_EQ(Win->AddSource(other), 1);
    RunTrees({{"click the entries", [] { return true; },
               [&] {
                   Win->sourceList->SetItemIndex(0);
                   Win->sourceListClick(Win->sourceList);
                   EXPECT_EQ(SelectedText(SourceTreeView), "entry.txt") << TreeChain(SourceTreeView);
                   EXPECT_TRUE(SamePath(Win->sourceEdit->Text(), file)) << Win->sourceEdit->Text();

                   Win->sourceList->SetItemIndex(1);
                   Win->sourceListClick(Win->sourceList);
                   EXPECT_EQ(SelectedText(SourceTreeView), "Other Folder");
                   EXPECT_TRUE(SamePath(Win->sourceEdit->Text(), other)) << Win->sourceEdit->Text();
               }}});
}

TEST_F(TreesSelectTest, ARequestBeforeTheTreesOpenReachesNobody) {
    // No dialog yet: the request, the field's change and the placements do nothing, and say nothing.
    ASSERT_EQ(DestBrowseDialog, nullptr);
    const std::string target = Make("Early");
    SendSelectRequest(DestBrowseDialog, target);
    Win->cbPath->SetText(target);
    Win->Splitter1Moved(Win->Splitter1);
    EXPECT_EQ(Win->FDestPath, "");
    EXPECT_EQ(Win->cbPath->Text(), target);
    EXPECT_TRUE(Boxes.empty());
}
