// "New Folder" with the real destination tree: the new folder ends up selected in the tree, and the
// tree takes the keyboard focus.
#include "window_trees_fixture.h"

#include "Newfolder.h"

class NewFolderTreeTest : public TreesTest {};

TEST_F(NewFolderTreeTest, TheNewFolderIsSelectedInTheDestinationTree) {
    test_support::TempFolder folder("new folder tree");
    const std::string made = folder.Path() + "\\Made Here";
    TCustomForm::ShowModalHook = [](TCustomForm* form) {
        if (auto* d = dynamic_cast<TNewDir*>(form)) d->edFolderName->SetText("Made Here");
        return mrOk;
    };
    HWND before = nullptr;
    RunTrees({{"create a folder", [] { return true; },
               [&] {
                   // The tree lists the destination's children before the new folder exists.
                   SendSelectRequest(DestBrowseDialog, folder.Path());
                   ASSERT_TRUE(SamePath(Win->FDestPath, folder.Path())) << Win->FDestPath;
                   before = DestBrowseDialog;
                   Win->BitBtn2Click(Win->BitBtn2);

                   EXPECT_TRUE(DirectoryExists(made));
                   EXPECT_TRUE(SamePath(Win->cbPath->Text(), made)) << Win->cbPath->Text();
                   // The visible tree takes the focus, not the dialog parked out of sight.
                   EXPECT_EQ(GetFocus(), DestTreeView);
                   EXPECT_TRUE(Boxes.empty());
               }},
              {"the tree shows the new folder",
               [&] { return Embedded() && (DestBrowseDialog != before || SelectedText(DestTreeView) == "Made Here"); },
               [&] {
                   EXPECT_EQ(SelectedText(DestTreeView), "Made Here");
                   EXPECT_TRUE(FillsPanel(DestTreeView, Win->Panel3));
                   // The tree reported the new folder: it is the destination.
                   EXPECT_TRUE(SamePath(Win->FDestPath, made)) << Win->FDestPath;
                   EXPECT_TRUE(SamePath(Win->cbPath->Text(), made)) << Win->cbPath->Text();
               }}});
}
