// The folder-name dialog on its own: its stored form, the path line, the key filter and keys, a
// real modal run driven by messages, and the shell rename.
#include "window_fixture.h"

#include "Newfolder.h"
#include "TestWindows.h"

#include <memory>

class NewDirTest : public ::testing::Test {
protected:
    // The temporary folder gets a subfolder "Taken" and a file "AFile", which the name cases below
    // treat differently; base_ ends in a backslash, so base_ + name is a full path.
    void SetUp() override {
        test_support::EnsureApplication();
        dialog_.reset(new TNewDir(nullptr));
        base_ = folder_.Path() + "\\";
        ASSERT_TRUE(ForceDirectories(base_ + "Taken"));
        test_support::WriteBytes(base_ + "AFile", "x");
    }

    TNewDir* Dialog() const { return dialog_.get(); }

    test_support::TempFolder folder_{"newdir dialog"};
    std::string base_;
    // Declared after folder_, so the dialog is destroyed before the temporary folder is.
    std::unique_ptr<TNewDir> dialog_;
};

TEST_F(NewDirTest, IsBuiltAsStored) {
    TNewDir* d = Dialog();
    EXPECT_EQ(d->Caption(), "Input New Folder Name");
    EXPECT_EQ(d->Width(), 512);
    EXPECT_EQ(d->Height(), 190);
    EXPECT_EQ(d->BorderIcons(), 0u);
    EXPECT_EQ(d->Position(), poScreenCenter);
    EXPECT_TRUE(d->KeyPreview);
    EXPECT_EQ(d->FBasePath, "");
    EXPECT_EQ(d->Label1->Caption(), "Please input the new fodlder name:");
    EXPECT_EQ(d->edFolderName->Text(), "New Folder");
    EXPECT_EQ(d->pathlabel->Caption(), "Path");
    EXPECT_EQ(d->pathlabel->Parent(), d->Panel2);
    EXPECT_EQ(d->BitBtn1->Caption(), "Ok");
    EXPECT_EQ(d->BitBtn2->Caption(), "Cancel");
    // The buttons carry no modal result: their handlers set it.
    EXPECT_EQ(d->BitBtn1->ModalResult, mrNone);
    EXPECT_EQ(d->BitBtn2->ModalResult, mrNone);
    // Tab goes from the name field to Ok and then to Cancel.
    EXPECT_LT(d->edFolderName->TabOrder(), d->BitBtn1->TabOrder());
    EXPECT_LT(d->BitBtn1->TabOrder(), d->BitBtn2->TabOrder());
    EXPECT_EQ(d->edFolderName->Left(), 16);
    EXPECT_EQ(d->edFolderName->Top(), 40);
    EXPECT_EQ(d->edFolderName->Width(), 473);
    // Bounds takes left, top, width and height: Ok spans 328 to 403, and Cancel starts 5 pixels
    // later at 408.
    EXPECT_EQ(d->BitBtn1->BoundsRect(), Bounds(328, 120, 75, 25));
    EXPECT_EQ(d->BitBtn2->BoundsRect(), Bounds(408, 120, 75, 25));
}

// A name typed into the dialog, and whether the path line must refuse it as already taken.
struct NameCase {
    const char* name;
    bool taken;
};

class NewDirNameTest : public NewDirTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NewDirNameTest, PathLineShowsThePathOrRefusesATakenName) {
    const NameCase c = GetParam();
    TNewDir* d = Dialog();
    d->FBasePath = base_;
    // Going through another text first makes the next SetText a real change for every case, the
    // empty name included, so the change handler runs each time.
    d->edFolderName->SetText("something else");
    d->edFolderName->SetText(c.name);  // the change runs edFolderNameChange
    const std::string full = base_ + c.name;
    if (c.taken) {
        EXPECT_EQ(d->pathlabel->Caption(), "Folder already exists\n" + full + "\nPlease input another name.");
        EXPECT_EQ(d->pathlabel->Font().Color(), clRed);
        EXPECT_FALSE(d->BitBtn1->Enabled());
    } else {
        EXPECT_EQ(d->pathlabel->Caption(), "New Folder Path\n" + full);
        EXPECT_EQ(d->pathlabel->Font().Color(), clBlack);
        EXPECT_TRUE(d->BitBtn1->Enabled());
    }
}

// "tAKEN" is base_ + "tAKEN" and matches the folder "Taken" in any case. "Taken\\Inner" does not
// exist yet, even though its parent does.
INSTANTIATE_TEST_SUITE_P(Names, NewDirNameTest,
                         ::testing::Values(NameCase{"Fresh", false}, NameCase{"Taken", true},
                                           NameCase{"tAKEN", true},   // letter case does not make it new
                                           NameCase{"", true},        // the base itself exists
                                           NameCase{"AFile", false},  // only folders count
                                           NameCase{"Taken\\Inner", false}));

// A refusal is not sticky: the next free name enables Ok again and turns the line back to black.
TEST_F(NewDirTest, WarningGoesAwayWhenTheNameIsFree) {
    TNewDir* d = Dialog();
    d->FBasePath = base_;
    d->edFolderName->SetText("Taken");
    ASSERT_FALSE(d->BitBtn1->Enabled());
    d->edFolderName->SetText("Taken2");
    EXPECT_TRUE(d->BitBtn1->Enabled());
    EXPECT_EQ(d->pathlabel->Font().Color(), clBlack);
}

// Refused characters are cleared to '\0' through the reference parameter. Everything else passes
// unchanged, including backspace, so the field can still be edited.
TEST_F(NewDirTest, KeyPressDropsTheCharactersNamesCannotHold) {
    TNewDir* d = Dialog();
    for (char refused : std::string("\\/:*?|><\"")) {
        char key = refused;
        d->edFolderNameKeyPress(d->edFolderName, key);
        EXPECT_EQ(key, '\0') << refused;
    }
    for (char passed : std::string("aZ0 ._-()[]'&%\b")) {
        char key = passed;
        d->edFolderNameKeyPress(d->edFolderName, key);
        EXPECT_EQ(key, passed) << passed;
    }
}

TEST_F(NewDirTest, EnterActsAsOkOnlyWhenOkIsEnabledAndEscapeCancels) {
    TNewDir* d = Dialog();
    d->FBasePath = base_;
    struct KeyCase {
        WORD key;
        const char* name;
        TModalResult expected;
    };
    const KeyCase cases[] = {
        {VK_RETURN, "Fresh", mrOk},     {VK_RETURN, "Taken", mrNone}, {VK_ESCAPE, "Taken", mrCancel},
        {VK_ESCAPE, "Fresh", mrCancel}, {'A', "Fresh", mrNone},       {VK_SPACE, "Fresh", mrNone},
    };
    for (const KeyCase& c : cases) {
        // Reset before each case, so a result left over from the previous case cannot make this
        // one pass.
        d->SetModalResult(mrNone);
        d->edFolderName->SetText(c.name);
        WORD key = c.key;
        d->FormKeyUp(d, key, 0);
        EXPECT_EQ(d->ModalResult(), c.expected) << c.key << " " << c.name;
    }
    d->SetModalResult(mrNone);
    d->BitBtn1Click(d->BitBtn1);
    // 1 and 2 are mrOk and mrCancel; the click handlers set them directly, without checking the
    // name.
    EXPECT_EQ(d->ModalResult(), 1);
    d->BitBtn2Click(d->BitBtn2);
    EXPECT_EQ(d->ModalResult(), 2);
}

namespace {

// Posts keys to the shown dialog from a thread timer, which the dialog's modal loop dispatches.
struct KeyScript {
    TNewDir* dialog = nullptr;
    std::string chars;  // typed into the name field
    bool sent = false;
    ULONGLONG deadline = 0;
    bool timedOut = false;
};
// A timer procedure gets no user pointer, so the script is reached through this global while
// ShowModal runs.
KeyScript* CurrentKeys = nullptr;

// Called every 20 ms. It posts its keys only once, and only after the form and the edit have
// handles and the form is visible.
void CALLBACK SendKeys(HWND, UINT, UINT_PTR, DWORD) {
    KeyScript* k = CurrentKeys;
    if (!k || k->sent) return;
    HWND form = k->dialog->HandleOrNull();
    HWND edit = k->dialog->edFolderName->HandleOrNull();
    if (GetTickCount64() > k->deadline) {
        // The dialog never showed, or never ended: Escape ends it.
        k->timedOut = true;
        k->sent = true;
        // Sent as a key-up because the form handles Escape on key-up. The modal loop ends, and the
        // test fails on timedOut instead of hanging.
        if (edit) PostMessageA(edit, WM_KEYUP, VK_ESCAPE, 0);
        return;
    }
    if (!form || !edit || !IsWindowVisible(form)) return;
    k->sent = true;
    // The cast keeps characters above 127 from turning into negative WPARAM values.
    for (char c : k->chars) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    // The key-up is the one that counts: Enter is handled in FormKeyUp, and only while Ok is
    // enabled.
    PostMessageA(edit, WM_KEYUP, VK_RETURN, 0);
}

}  // namespace

TEST_F(NewDirTest, TypedNameAndEnterEndTheShownDialogWithOk) {
    const auto savedHook = TCustomForm::ShowModalHook;
    // Cleared so that the real modal loop runs and pumps the thread timer's messages; the saved
    // hook is put back afterwards.
    TCustomForm::ShowModalHook = nullptr;
    TNewDir* d = Dialog();
    d->FBasePath = base_;
    d->edFolderName->SetText("");
    KeyScript keys;
    keys.dialog = d;
    // Dropping ':', '*', '/' and '?' leaves "Typed", which is what the field must hold at the end.
    keys.chars = "Ty:p*e/d?";  // the characters a name cannot hold are dropped as they are typed
    keys.deadline = GetTickCount64() + 10000;
    CurrentKeys = &keys;
    // With a null window the timer belongs to the thread, so any message loop on it, including
    // ShowModal's, dispatches SendKeys.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, SendKeys);
    const TModalResult result = d->ShowModal();
    KillTimer(nullptr, timer);
    CurrentKeys = nullptr;
    TCustomForm::ShowModalHook = savedHook;

    EXPECT_FALSE(keys.timedOut);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(d->edFolderName->Text(), "Typed");
    EXPECT_EQ(d->pathlabel->Caption(), "New Folder Path\n" + base_ + "Typed");
}

// ---- ShellRenamePath ----

class ShellRenameTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::EnsureApplication(); }
    test_support::TempFolder folder_{"shell rename"};
    std::string Path(const std::string& part) const { return folder_.Path() + "\\" + part; }
};

TEST_F(ShellRenameTest, RenamesAFolderWithItsContentsAndAFile) {
    ASSERT_TRUE(ForceDirectories(Path("Before\\inner")));
    test_support::WriteBytes(Path("Before\\inner\\kept.txt"), "kept");
    test_support::WriteBytes(Path("file.txt"), "file");

    // With no owner window, renaming a folder moves the whole tree under it; the same call also
    // renames a plain file.
    EXPECT_TRUE(ShellRenamePath(nullptr, Path("Before"), Path("After")));
    EXPECT_FALSE(DirectoryExists(Path("Before")));
    EXPECT_TRUE(FileExists(Path("After\\inner\\kept.txt")));

    EXPECT_TRUE(ShellRenamePath(nullptr, Path("file.txt"), Path("renamed.txt")));
    EXPECT_FALSE(FileExists(Path("file.txt")));
    EXPECT_TRUE(FileExists(Path("renamed.txt")));
}

// A missing source must not leave an empty folder or file at the target.
TEST_F(ShellRenameTest, MissingSourceGivesFalseAndCreatesNothing) {
    EXPECT_FALSE(ShellRenamePath(nullptr, Path("Nothing"), Path("Something")));
    EXPECT_FALSE(DirectoryExists(Path("Something")));
    EXPECT_FALSE(FileExists(Path("Something")));
}

TEST_F(ShellRenameTest, PathsTooLongForTheBuffersAreRefusedUntouched) {
    ASSERT_TRUE(ForceDirectories(Path("Short")));
    // The folder path plus 1100 characters is longer than the rename's buffers, whichever side it
    // is on. Both calls fail, and "Short" stays in place.
    const std::string longName = Path(std::string(1100, 'n'));
    EXPECT_FALSE(ShellRenamePath(nullptr, Path("Short"), longName));
    EXPECT_FALSE(ShellRenamePath(nullptr, longName, Path("Other")));
    EXPECT_TRUE(DirectoryExists(Path("Short")));
    EXPECT_FALSE(DirectoryExists(Path("Other")));
}
