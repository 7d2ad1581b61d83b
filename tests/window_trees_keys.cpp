// The keyboard in the main window while the embedded browse dialogs' loops dispatch its messages:
// typing into the destination field, and the focus after "New Folder", with keys that never end a
// parked dialog.
#include "window_trees_fixture.h"

#include "Newfolder.h"
#include "TestWindows.h"

#include <string>
#include <vector>

namespace {

void PostKey(HWND to, WORD key) {
    PostMessageA(to, WM_KEYDOWN, key, 1);
    PostMessageA(to, WM_KEYUP, key, 0xC0000001);
}

// The posted keys and characters have all been handled.
bool InputHandled() { return HIWORD(GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) == 0; }

HWND ComboEdit(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndItem;
}

}  // namespace

class TreeKeysTest : public TreesTest {
protected:
    void SetUp() override {
        TreesTest::SetUp();
        Win->Show();
        // The destination section open, as the user has it when picking a folder.
        Win->CopyCutLabelClick(Win->ToLabel);
        ASSERT_TRUE(PumpUntil([&] { return !Win->Timer3->Enabled(); }));
    }

    // A stage that waits for the keys posted by the one before it.
    static TreeStage AfterKeys(const std::string& what, std::function<void()> action) {
        return TreeStage{what, [] { return InputHandled(); }, std::move(action)};
    }
};

TEST_F(TreeKeysTest, TypingAPathKeepsTheTextAndTheTreeFollows) {
    test_support::TempFolder folder("typed destination");
    const std::string target = folder.Path();
    std::string text;
    DWORD caret = 0;
    RunTrees({{"type the path", [] { return true; },
               [&] {
                   Win->cbPath->SetFocus();
                   HWND edit = ComboEdit(Win->cbPath->Handle());
                   ASSERT_EQ(GetFocus(), edit);
                   SetWindowTextA(edit, "");
                   for (char c : target) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
               }},
              AfterKeys("typed", [&] {
                  text = Win->cbPath->Text();
                  SendMessageA(Win->cbPath->Handle(), CB_GETEDITSEL, 0, reinterpret_cast<LPARAM>(&caret));
                  EXPECT_TRUE(SamePath(Win->FDestPath, target)) << Win->FDestPath << "; " << TreeChain(DestTreeView);
                  EXPECT_TRUE(SamePath(SelectedText(DestTreeView), ExtractFileName(target)) ||
                              AnsiSameText(SelectedText(DestTreeView), ExtractFileName(target)))
                      << TreeChain(DestTreeView);
              })});
    EXPECT_EQ(text, target);
    EXPECT_EQ(caret, target.size());
}

TEST_F(TreeKeysTest, AfterNewFolderTheTreeHasTheFocusAndKeysEndNoParkedDialog) {
    test_support::TempFolder folder("new folder keys");
    TCustomForm::ShowModalHook = [](TCustomForm* form) {
        if (auto* d = dynamic_cast<TNewDir*>(form)) d->edFolderName->SetText("Keyed");
        return mrOk;
    };
    HWND focusAfter = nullptr, tree = nullptr;
    std::vector<HWND> dialogs;
    RunTrees({{"new folder", [] { return true; },
               [&] {
                   SendSelectRequest(DestBrowseDialog, folder.Path());
                   Win->BitBtn2Click(Win->BitBtn2);
                   focusAfter = GetFocus();
                   tree = DestTreeView;
               }},
              {"the tree settled", [&] { return Embedded() && InputHandled(); },
               [&] {
                   dialogs = {DestBrowseDialog, SourceBrowseDialog};
                   // Escape and Enter where the focus is, and in each parked dialog and its edit.
                   for (HWND to : {GetFocus(), DestBrowseDialog, SourceBrowseDialog,
                                   FindWindowExA(DestBrowseDialog, nullptr, "Edit", nullptr)}) {
                       if (!to) continue;
                       PostKey(to, VK_ESCAPE);
                       PostKey(to, VK_RETURN);
                   }
               }},
              AfterKeys("the keys handled", [&] {
                  for (HWND d : dialogs) EXPECT_TRUE(IsWindow(d)) << "a key ended a parked dialog";
                  EXPECT_TRUE(DestTreeView && IsWindowVisible(DestTreeView));
              })});
    EXPECT_TRUE(DirectoryExists(folder.Path() + "\\Keyed"));
    EXPECT_TRUE(focusAfter != nullptr && focusAfter == tree)
        << "focus on " << (focusAfter ? test_support::ClassOf(focusAfter) : std::string("nothing"));
}
