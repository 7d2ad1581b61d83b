// "New Folder" with the real destination tree: the new folder is selected in the tree, and the tree's
// dialog takes the keyboard focus.
#include "window_trees_fixture.h"

#include "Newfolder.h"

class NewFolderTreeTest : public TreesTest {};

TEST_F(NewFolderTreeTest, TheNewFolderIsSelectedInTheDestinationTree) {
    e2e::TempFolder folder("new folder tree");
    TCustomForm::ShowModalHook = [](TCustomForm* form) {
        if (auto* d = dynamic_cast<TNewDir*>(form)) d->edFolderName->SetText("Made Here");
        return mrOk;
    };
    RunTrees({{"create a folder", [] { return true; }, [&] {
                   SendSelectRequest(DestBrowseDialog, folder.Path());
                   printf("DBG [%s] [%s] [%s]\n", folder.Path().c_str(), Win->FDestPath.c_str(), SelectedText(DestTreeView).c_str());
                   ASSERT_TRUE(SamePath(Win->FDestPath, folder.Path())) << Win->FDestPath;
                   Win->BitBtn2Click(Win->BitBtn2);

                   const std::string made = folder.Path() + "\\Made Here";
                   EXPECT_TRUE(DirectoryExists(made));
                   EXPECT_EQ(SelectedText(DestTreeView), "Made Here");
                   // The tree reported the new folder: it is the destination now.
                   EXPECT_TRUE(SamePath(Win->FDestPath, made)) << Win->FDestPath;
                   EXPECT_TRUE(SamePath(Win->cbPath->Text(), made)) << Win->cbPath->Text();
                   HWND focus = GetFocus();
                   EXPECT_TRUE(focus == DestBrowseDialog || IsChild(DestBrowseDialog, focus));
                   EXPECT_TRUE(Boxes.empty());
               }}});
}
