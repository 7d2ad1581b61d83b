// "New Folder" and "Rename" of the destination section, with the dialog answered through the modal
// seam and a stand-in for the destination tree that records the select requests it gets.
#include "window_fixture.h"

#include "Newfolder.h"

#include <shlobj.h>

namespace {

// Takes the destination dialog's place for one test and records what it is asked to select.
class FakeDestinationDialog {
public:
    FakeDestinationDialog() : saved_(DestBrowseDialog) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "NewFolderTestDestinationDialog";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DestBrowseDialog = window_;
    }
    ~FakeDestinationDialog() {
        DestBrowseDialog = saved_;
        DestroyWindow(window_);
    }
    FakeDestinationDialog(const FakeDestinationDialog&) = delete;
    FakeDestinationDialog& operator=(const FakeDestinationDialog&) = delete;

    HWND Window() const { return window_; }
    std::vector<std::string> requests;
    bool focused = false;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<FakeDestinationDialog*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && msg == BFFM_SETSELECTIONA && wp == TRUE)
            self->requests.push_back(reinterpret_cast<const char*>(lp));
        if (self && msg == WM_SETFOCUS) self->focused = true;
        return DefWindowProcA(h, msg, wp, lp);
    }
    HWND window_ = nullptr;
    HWND saved_ = nullptr;
};

// What the dialog showed when it was asked.
struct Shown {
    std::string base;
    std::string name;
    std::string pathLine;
    TColor pathColor = clBlack;
    bool okEnabled = false;
    TComponent* owner = nullptr;
    bool isGlobal = false;
};

}  // namespace

class NewFolderButtonsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        base_ = folder_.Path() + "\\";
    }

    // The next dialog: records what it shows, then types `typed` into the name when `type` is set,
    // and ends with `result`.
    void AnswerDialog(TModalResult result, const std::string& typed = "", bool type = false) {
        TCustomForm::ShowModalHook = [this, result, typed, type](TCustomForm* form) {
            auto* d = dynamic_cast<TNewDir*>(form);
            EXPECT_NE(d, nullptr);
            if (!d) return mrCancel;
            Shown s;
            s.base = d->FBasePath;
            s.name = d->edFolderName->Text();
            s.pathLine = d->pathlabel->Caption();
            s.pathColor = d->pathlabel->Font().Color();
            s.okEnabled = d->BitBtn1->Enabled();
            s.owner = d->Owner();
            s.isGlobal = NewDir == d;
            shown_.push_back(s);
            if (type) d->edFolderName->SetText(typed);
            return result;
        };
    }

    std::string Path(const std::string& part) const { return base_ + part; }

    test_support::TempFolder folder_{"new folder buttons"};
    std::string base_;
    std::vector<Shown> shown_;
};

TEST_F(NewFolderButtonsTest, ProposesTheFirstFreeNameAndCreatesTheFolder) {
    ASSERT_TRUE(ForceDirectories(Path("New Folder")));
    ASSERT_TRUE(ForceDirectories(Path("New Folder (1)")));
    FakeDestinationDialog tree;
    Win->cbPath->SetText(folder_.Path());
    tree.requests.clear();
    AnswerDialog(mrOk);

    Win->BitBtn2Click(Win->BitBtn2);

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].base, base_);
    EXPECT_EQ(shown_[0].name, "New Folder (2)");
    EXPECT_EQ(shown_[0].pathLine, "New Folder Path\n" + Path("New Folder (2)"));
    EXPECT_EQ(shown_[0].pathColor, clBlack);
    EXPECT_TRUE(shown_[0].okEnabled);
    EXPECT_EQ(shown_[0].owner, Win);
    EXPECT_TRUE(shown_[0].isGlobal);
    EXPECT_EQ(NewDir, nullptr);  // freed after use

    const std::string made = Path("New Folder (2)");
    EXPECT_TRUE(DirectoryExists(made));
    EXPECT_FALSE(DirectoryExists(made + "1"));  // the shell's rename away came back
    EXPECT_EQ(Win->cbPath->Text(), made);
    // The destination tree is told, once, to select the new folder, and gets the focus.
    EXPECT_EQ(tree.requests, std::vector<std::string>{made});
    EXPECT_TRUE(tree.focused);
    EXPECT_TRUE(Boxes.empty());
    // This stand-in never reports a selection: a fresh tree is armed to open at the new folder.
    EXPECT_TRUE(Win->Timer1->Enabled());
    EXPECT_EQ(DestBrowseStep, -1);
    EXPECT_EQ(Win->FBrowseStartPath, made);
    Win->Timer1->SetEnabled(false);  // its first tick would open the shell's dialog
}

TEST_F(NewFolderButtonsTest, WithoutATreeTheNewFolderStillBecomesTheDestination) {
    ASSERT_EQ(DestBrowseDialog, nullptr);
    Win->cbPath->SetText(base_);
    AnswerDialog(mrOk, "Alone", true);

    Win->BitBtn2Click(Win->BitBtn2);

    EXPECT_TRUE(DirectoryExists(Path("Alone")));
    EXPECT_EQ(Win->cbPath->Text(), Path("Alone"));
    EXPECT_FALSE(Win->Timer1->Enabled());  // nothing to reopen
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(NewFolderButtonsTest, CancelLeavesTheDestinationWithItsBackslashAndCreatesNothing) {
    FakeDestinationDialog tree;
    Win->cbPath->SetText(folder_.Path());
    tree.requests.clear();
    AnswerDialog(mrCancel);

    Win->BitBtn2Click(Win->BitBtn2);

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].name, "New Folder");
    EXPECT_EQ(Win->cbPath->Text(), base_);
    EXPECT_FALSE(DirectoryExists(Path("New Folder")));
    EXPECT_EQ(NewDir, nullptr);
    // Writing the backslash back is no edit of the user's: the tree is not asked to follow it.
    EXPECT_TRUE(tree.requests.empty());
    EXPECT_FALSE(tree.focused);
}

TEST_F(NewFolderButtonsTest, AFileOfTheProposedNameIsNotPassedOverAndCreationFails) {
    test_support::WriteBytes(Path("New Folder"), "a file");
    FakeDestinationDialog tree;
    Win->cbPath->SetText(base_);
    tree.requests.clear();
    AnswerDialog(mrOk);

    Win->BitBtn2Click(Win->BitBtn2);

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].name, "New Folder");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, "Failed to create new folder:\n" + Path("New Folder"));
    EXPECT_TRUE(FileExists(Path("New Folder")));  // the file is left as it was
    EXPECT_EQ(Win->cbPath->Text(), base_);
    EXPECT_TRUE(tree.requests.empty());
    EXPECT_EQ(NewDir, nullptr);
}

TEST_F(NewFolderButtonsTest, ANameWithBackslashesCreatesTheNestedFolders) {
    Win->cbPath->SetText(Path("Not Yet"));  // missing parents are created too
    AnswerDialog(mrOk, "one\\two\\three", true);

    Win->BitBtn2Click(Win->BitBtn2);

    const std::string made = Path("Not Yet\\one\\two\\three");
    EXPECT_TRUE(DirectoryExists(made));
    EXPECT_EQ(Win->cbPath->Text(), made);
    EXPECT_TRUE(Boxes.empty());
}

namespace {

// Makes a drive the current one for a test: C: is the Wine prefix's own drive, where a folder at the
// root harms nothing.
class CurrentFolderAs {
public:
    explicit CurrentFolderAs(const std::string& folder) {
        char buf[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof buf, buf);
        saved_ = buf;
        SetCurrentDirectoryA(folder.c_str());
    }
    ~CurrentFolderAs() { SetCurrentDirectoryA(saved_.c_str()); }
    CurrentFolderAs(const CurrentFolderAs&) = delete;
    CurrentFolderAs& operator=(const CurrentFolderAs&) = delete;

private:
    std::string saved_;
};

}  // namespace

TEST_F(NewFolderButtonsTest, AnEmptyDestinationProposesAFolderAtTheDriveRoot) {
    CurrentFolderAs drive("C:\\");
    ASSERT_FALSE(DirectoryExists("C:\\New Folder")) << "left over from an earlier run";
    Win->cbPath->SetText("");
    AnswerDialog(mrCancel);
    Win->BitBtn2Click(Win->BitBtn2);

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].base, "\\");
    EXPECT_EQ(shown_[0].name, "New Folder");
    EXPECT_EQ(shown_[0].pathLine, "New Folder Path\n\\New Folder");
    EXPECT_EQ(Win->cbPath->Text(), "\\");

    // Ok now: the folder is made at the root of the current drive.
    shown_.clear();
    AnswerDialog(mrOk);
    Win->BitBtn2Click(Win->BitBtn2);
    EXPECT_TRUE(DirectoryExists("C:\\New Folder"));
    EXPECT_EQ(Win->cbPath->Text(), "\\New Folder");
    EXPECT_TRUE(Boxes.empty());
    RemoveDirectoryA("C:\\New Folder");
}

TEST_F(NewFolderButtonsTest, RenameProposesTheFolderNameAndRefusesItInAnyCase) {
    ASSERT_TRUE(ForceDirectories(Path("old")));
    Win->cbPath->SetText(Path("old\\"));
    AnswerDialog(mrCancel);

    Win->BitBtn4Click(Win->BitBtn4);

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].base, base_);
    EXPECT_EQ(shown_[0].name, "old");
    EXPECT_EQ(shown_[0].pathLine, "Folder already exists\n" + Path("old") + "\nPlease input another name.");
    EXPECT_EQ(shown_[0].pathColor, clRed);
    EXPECT_FALSE(shown_[0].okEnabled);
    EXPECT_EQ(shown_[0].owner, Win);
    EXPECT_EQ(NewDir, nullptr);
    EXPECT_EQ(Win->cbPath->Text(), Path("old\\"));

    // The same name in other letter case is refused as well.
    TNewDir dialog(Win);
    dialog.FBasePath = base_;
    dialog.edFolderName->SetText("OLD");
    EXPECT_FALSE(dialog.BitBtn1->Enabled());
}

TEST_F(NewFolderButtonsTest, RenameGivesTheDestinationFolderTheNewName) {
    ASSERT_TRUE(ForceDirectories(Path("old\\inside")));
    test_support::WriteBytes(Path("old\\inside\\kept.txt"), "kept");
    FakeDestinationDialog tree;
    Win->cbPath->SetText(Path("old\\"));
    tree.requests.clear();
    AnswerDialog(mrOk, "renamed", true);

    Win->BitBtn4Click(Win->BitBtn4);

    EXPECT_FALSE(DirectoryExists(Path("old")));
    EXPECT_TRUE(FileExists(Path("renamed\\inside\\kept.txt")));
    EXPECT_EQ(Win->cbPath->Text(), Path("renamed"));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(tree.requests.empty());
    EXPECT_EQ(NewDir, nullptr);
}

// A destination text that names no folder (nothing there, or a file) is refused before the dialog,
// and nothing on disk is renamed.
TEST_F(NewFolderButtonsTest, RenameRefusesADestinationThatIsNoFolderBeforeRenamingAnything) {
    ASSERT_TRUE(test_support::WriteBytes(Path("file.txt"), "a file"));
    for (const std::string name : {"ghost", "file.txt"}) {
        SCOPED_TRACE(name);
        shown_.clear();
        Boxes.clear();
        Win->cbPath->SetText(Path(name));
        AnswerDialog(mrOk, "renamed", true);

        Win->BitBtn4Click(Win->BitBtn4);

        EXPECT_TRUE(shown_.empty());
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].text, "Failed to rename the folder\n" + Path(name));
        EXPECT_EQ(Win->cbPath->Text(), Path(name));
        EXPECT_FALSE(test_support::Exists(Path("renamed")));
        EXPECT_EQ(NewDir, nullptr);
    }
    EXPECT_EQ("a file", test_support::ReadBytes(Path("file.txt")));

    // A folder that turns into a file while the dialog is up is refused as well.
    ASSERT_TRUE(ForceDirectories(Path("changing")));
    Win->cbPath->SetText(Path("changing"));
    Boxes.clear();
    TCustomForm::ShowModalHook = [this](TCustomForm* form) {
        auto* d = dynamic_cast<TNewDir*>(form);
        if (!d) return mrCancel;
        RemoveDirectoryA(Path("changing").c_str());
        test_support::WriteBytes(Path("changing"), "now a file");
        d->edFolderName->SetText("renamed");
        return mrOk;
    };
    Win->BitBtn4Click(Win->BitBtn4);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, "Failed to rename the folder\n" + Path("changing"));
    EXPECT_EQ("now a file", test_support::ReadBytes(Path("changing")));
    EXPECT_FALSE(test_support::Exists(Path("renamed")));
}

// A device name "creates" nothing: only a folder that exists afterwards counts.
TEST_F(NewFolderButtonsTest, ADeviceNameIsNoNewFolder) {
    for (const std::string name : {"nul", "NUL", "con", "aux", "com1", "lpt1"}) {
        SCOPED_TRACE(name);
        Boxes.clear();
        Win->cbPath->SetText(base_);
        AnswerDialog(mrOk, name, true);

        Win->BitBtn2Click(Win->BitBtn2);

        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].text, "Failed to create new folder:\n" + Path(name));
        EXPECT_EQ(Win->cbPath->Text(), base_);
    }
}

TEST_F(NewFolderButtonsTest, RenameLeavesARootABareNameAndAnEmptyTextAlone) {
    for (const std::string text : {"C:\\", "C:", "", "work", "work\\"}) {
        shown_.clear();
        AnswerDialog(mrOk, "else", true);
        Win->cbPath->SetText(text);
        Win->BitBtn4Click(Win->BitBtn4);
        EXPECT_TRUE(shown_.empty()) << text;
        EXPECT_EQ(Win->cbPath->Text(), text);
        EXPECT_TRUE(Boxes.empty()) << text;
        EXPECT_EQ(NewDir, nullptr);
    }
}
