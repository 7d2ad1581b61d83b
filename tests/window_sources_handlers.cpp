// The source list's handlers: "Add", "Remove" and its question, the Delete key, dropped files, the
// follow-up after the sources change, the notices and the click on an entry.
#include "window_fixture.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

namespace {

// After a refused Add, the edit's text is replaced by this notice.
const char kEditNotice[] = "Parent folder has already existed in the list.";
const char kRemoveQuestion[] = "Are you sure to remove the selected copy items from copy-list?";

class SourceListTest : public MainWindowTest {
protected:
    // The base fixture is set up first. A failed ASSERT here ends the test before its body runs.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_FALSE(folder_.Path().empty());
        for (const char* dir : {"\\Data", "\\Data\\Sub", "\\Other", "\\Third"})
            CreateDirectoryA(Path(dir).c_str(), nullptr);
    }

    // Each part starts with a backslash; Path("") gives the temporary folder itself.
    std::string Path(const char* part) const { return folder_.Path() + part; }

    // What the source tree does when the user picks a path.
    void ChooseInTree(const std::string& path) {
        Win->sourceEdit->SetText(path);
        // The hint keeps the chosen path. The refused-Add test expects Remove to bring this path
        // back into the edit after the notice replaced it.
        Win->sourceEdit->SetHint(path);
        Win->sourceEdit->SetEnabled(true);
    }

    void SelectOnly(std::initializer_list<int> indexes) {
        Win->sourceList->ClearSelection();
        // The selection is cleared first, so only the given indexes end up selected.
        for (int i : indexes) Win->sourceList->SetSelected(i, true);
    }

    // The section that is open once a fold animation has ended.
    bool SectionOpened(int index) {
        // ScrollBox2->Tag holds the open section's index and Timer3 drives the fold. Requiring
        // Timer3 to be off as well waits for the fold to finish, not only for the Tag.
        return PumpUntil([&] { return Win->ScrollBox2->Tag == index && !Win->Timer3->Enabled(); });
    }

    test_support::TempFolder folder_{"source list"};
};

TEST_F(SourceListTest, AddTakesThePathChosenInTheTreeAndSelectsItAlone) {
    Win->sourceList->AddItem(Path("\\Other"));
    SelectOnly({0});
    ChooseInTree(Path("\\Data"));

    // The handler is called directly with the button as sender. Boxes staying empty shows that a
    // successful Add asks nothing.
    Win->sourceButtonAddClick(Win->sourceButtonAdd);

    EXPECT_EQ((std::vector<std::string>{Path("\\Other"), Path("\\Data")}), Sources());
    EXPECT_FALSE(Win->sourceList->Selected(0));
    EXPECT_TRUE(Win->sourceList->Selected(1));
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    EXPECT_EQ("Select the source folders and files\n", Win->SourceLabel->Caption());
    EXPECT_EQ(Path("\\Data"), Win->sourceEdit->Text());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SourceListTest, RefusedAddShowsTheEditNoticeUntilRemoveRestoresThePath) {
    Win->sourceList->AddItem(Path("\\Data"));
    ChooseInTree(Path("\\Data\\Sub"));

    // The refused Add leaves the list alone, replaces the edit's text with the notice, disables
    // the edit and arms no search.
    Win->sourceButtonAddClick(Win->sourceButtonAdd);
    EXPECT_EQ(kEditNotice, Win->sourceEdit->Text());
    EXPECT_FALSE(Win->sourceEdit->Enabled());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    EXPECT_EQ(std::vector<std::string>{Path("\\Data")}, Sources());

    // Disabled, "Add" does nothing, even once the covering entry is gone.
    Win->sourceList->DeleteItem(0);
    Win->sourceButtonAddClick(Win->sourceButtonAdd);
    EXPECT_TRUE(Sources().empty());

    Win->sourceList->AddItem(Path("\\Other"));
    SelectOnly({0});
    // Each entry in Answers is the reply given to the next message box.
    Answers.push_back(IDYES);
    // Removing Other after Yes is what brings the hinted path back and enables the edit again. The
    // next Add then takes Data\Sub, now that nothing covers it.
    Win->sourceButtonRemoveClick(Win->sourceButtonRemove);
    EXPECT_TRUE(Sources().empty());
    EXPECT_EQ(Path("\\Data\\Sub"), Win->sourceEdit->Text());
    EXPECT_TRUE(Win->sourceEdit->Enabled());

    Win->sourceButtonAddClick(Win->sourceButtonAdd);
    EXPECT_EQ(std::vector<std::string>{Path("\\Data\\Sub")}, Sources());
}

TEST_F(SourceListTest, AddWithAnEmptyEditDoesNothing) {
    Win->sourceEdit->SetText("");
    Win->sourceEdit->SetEnabled(true);
    const std::string title = Win->SourceLabel->Caption();
    Win->sourceButtonAddClick(Win->sourceButtonAdd);
    EXPECT_TRUE(Sources().empty());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    // An empty edit leaves even the label's caption untouched.
    EXPECT_EQ(title, Win->SourceLabel->Caption());
}

TEST_F(SourceListTest, RemoveWithNothingSelectedAsksNothing) {
    Win->sourceList->AddItem(Path("\\Data"));
    Win->sourceList->ClearSelection();
    // With nothing selected, Remove returns before asking.
    Win->sourceButtonRemoveClick(Win->sourceButtonRemove);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(1u, Sources().size());
}

TEST_F(SourceListTest, RemoveAnsweredNoChangesNothing) {
    Win->sourceList->AddItem(Path("\\Data"));
    Win->sourceList->AddItem(Path("\\Other"));
    SelectOnly({1});
    Answers.push_back(IDNO);

    Win->sourceButtonRemoveClick(Win->sourceButtonRemove);

    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(kRemoveQuestion, Boxes[0].text);
    EXPECT_EQ("Delete", Boxes[0].caption);
    // The flags must equal MB_YESNO exactly, so any icon, default-button or modality flag would
    // fail this check.
    EXPECT_EQ(static_cast<UINT>(MB_YESNO), Boxes[0].flags);  // Yes and No, no icon
    EXPECT_EQ(Win->Handle(), Boxes[0].owner);
    EXPECT_EQ(2u, Sources().size());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
}

TEST_F(SourceListTest, RemoveAnsweredYesDeletesEverySelectedEntry) {
    for (const char* p : {"\\Data", "\\Other", "\\Third", "\\Data\\Sub"}) Win->sourceList->AddItem(Path(p));
    // Indexes 0 and 2 are Data and Third. Only the selection counts: Data\Sub stays although Data,
    // which held it, is removed.
    SelectOnly({0, 2});
    Answers.push_back(IDYES);

    Win->sourceButtonRemoveClick(Win->sourceButtonRemove);

    EXPECT_EQ((std::vector<std::string>{Path("\\Other"), Path("\\Data\\Sub")}), Sources());
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    EXPECT_EQ("Select the source folders and files\n", Win->SourceLabel->Caption());
    EXPECT_TRUE(Win->bbBegin->Enabled());
}

TEST_F(SourceListTest, DeleteKeyAsksTheSameQuestionWhateverTheShiftState) {
    Win->sourceList->AddItem(Path("\\Data"));
    SelectOnly({0});
    // Each of the four shift states must reach the same question.
    for (TShiftState shift : {TShiftState(0), ssShift, ssCtrl, ssAlt | ssShift}) {
        WORD key = VK_DELETE;
        Win->sourceListKeyUp(Win->sourceList, key, shift);
    }
    ASSERT_EQ(4u, Boxes.size());
    for (const AskedMessageBox& box : Boxes) EXPECT_EQ(kRemoveQuestion, box.text);

    WORD other = VK_INSERT;
    // A key other than Delete asks nothing, so the box count stays at four.
    Win->sourceListKeyUp(Win->sourceList, other, 0);
    EXPECT_EQ(4u, Boxes.size());
    EXPECT_EQ(1u, Sources().size());  // every question answered No
}

TEST_F(SourceListTest, DeleteKeyReleasedInTheListRemovesAfterYes) {
    Win->sourceList->AddItem(Path("\\Data"));
    Win->sourceList->AddItem(Path("\\Other"));
    SelectOnly({0});
    Answers.push_back(IDYES);
    // The key is released through the list's real message handling. In lParam 0xC0000001, the
    // repeat count is 1 and bits 30 and 31 are set, the values Windows gives a key release.
    SendMessageA(Win->sourceList->Handle(), WM_KEYUP, VK_DELETE, 0xC0000001);
    EXPECT_EQ(1u, Boxes.size());
    EXPECT_EQ(std::vector<std::string>{Path("\\Other")}, Sources());
}

TEST_F(SourceListTest, BitBtn1ArmsTheSearchAndOpensTheDestinationSection) {
    Win->sourceList->AddItem(Path("\\Data"));
    // Section 4 is open at start; the click must fold over to section 3.
    ASSERT_EQ(4, Win->ScrollBox2->Tag);
    Win->BitBtn1Click(Win->BitBtn1);
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    EXPECT_TRUE(SectionOpened(3));
}

TEST_F(SourceListTest, NoticePanelHidesOnAClickOnItOrItsText) {
    // The casts give both elements one type, so the initializer list can be deduced.
    for (TControl* clicked : {static_cast<TControl*>(Win->pExists), static_cast<TControl*>(Win->Label10)}) {
        Win->pExists->SetVisible(true);
        clicked->Click();
        EXPECT_FALSE(Win->pExists->Visible()) << clicked->Name();
    }
}

// ---- the click on an entry: a select request to the source tree ----

// Stands in for the source tree's dialog and keeps every select request it gets.
class FakeBrowseDialog {
public:
    FakeBrowseDialog() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FakeBrowseDialogForSources";
        // A second registration in the same run fails because the class already exists.
        // CreateWindowA then uses the class registered first, which has the same Proc.
        RegisterClassA(&wc);
        // HWND_MESSAGE makes a message-only window: it is never shown and only receives what is
        // sent to it.
        window_ = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        // The object is stored in GWLP_USERDATA so the static Proc can find it. Messages sent
        // during CreateWindowA arrive before this and see a null pointer, which the check in Proc
        // skips.
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FakeBrowseDialog() { DestroyWindow(window_); }
    HWND Window() const { return window_; }
    std::vector<std::string> requests;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<FakeBrowseDialog*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        // Only a select-by-path request (wParam TRUE, lParam a string) is kept. The text is copied
        // during the send because lp points into the sender's buffer.
        if (self && msg == BFFM_SETSELECTIONA && wp == TRUE)
            self->requests.push_back(reinterpret_cast<const char*>(lp));
        return DefWindowProcA(h, msg, wp, lp);
    }
    HWND window_ = nullptr;
};

// Points the source tree's dialog somewhere for one test.
class SourceDialogAs {
public:
    // SourceBrowseDialog is a global. The old value is saved here and put back on destruction, so
    // a later test sees it unchanged.
    explicit SourceDialogAs(HWND window) : saved_(SourceBrowseDialog) { SourceBrowseDialog = window; }
    ~SourceDialogAs() { SourceBrowseDialog = saved_; }
    SourceDialogAs(const SourceDialogAs&) = delete;
    SourceDialogAs& operator=(const SourceDialogAs&) = delete;

private:
    HWND saved_;
};

TEST_F(SourceListTest, ClickOnAnEntryAsksTheSourceTreeToSelectIt) {
    FakeBrowseDialog tree;
    SourceDialogAs dialog(tree.Window());
    // With ItemIndex at -1, the click must send no request.
    ASSERT_EQ(-1, Win->sourceList->ItemIndex());  // an empty list has no focused entry
    Win->sourceListClick(Win->sourceList);
    EXPECT_TRUE(tree.requests.empty());

    Win->sourceList->AddItem(Path("\\Data"));
    Win->sourceList->AddItem(Path("\\Other"));

    // The focused entry, not the selection, chooses the path sent.
    Win->sourceList->SetItemIndex(1);
    Win->sourceListClick(Win->sourceList);
    EXPECT_EQ(std::vector<std::string>{Path("\\Other")}, tree.requests);
}

// ---- dropped files ----

// A dropped list as the shell hands it over: DROPFILES and the paths, each ended by a zero, then a
// final zero. The handler releases it.
HDROP MakeDrop(const std::vector<std::string>& paths) {
    // The extra 1 is the zero that ends the list. For {"a", "bc"} the size is sizeof(DROPFILES) +
    // 1 + 2 + 3.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& p : paths) size += p.size() + 1;
    // GMEM_ZEROINIT leaves the final zero and the unset fields (pt, fNC) at zero.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the start of the structure to the first name.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    char* at = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
    for (const std::string& p : paths) {
        std::memcpy(at, p.c_str(), p.size() + 1);
        at += p.size() + 1;
    }
    GlobalUnlock(memory);
    // An HDROP is the HGLOBAL handle itself.
    return static_cast<HDROP>(memory);
}

void Drop(TQuorCopyPasteWin* win, const std::vector<std::string>& paths) {
    // SendMessageA returns only after the handler has run, so the checks that follow see its
    // result.
    SendMessageA(win->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
}

// The same in UTF-16, as the shell hands over names of any script.
void DropWide(TQuorCopyPasteWin* win, const std::vector<std::wstring>& paths) {
    size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
    for (const std::wstring& p : paths) size += (p.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    // fWide TRUE marks the names as UTF-16.
    drop->fWide = TRUE;
    auto* at = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& p : paths) {
        std::memcpy(at, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
        at += p.size() + 1;
    }
    GlobalUnlock(memory);
    SendMessageA(win->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

TEST_F(SourceListTest, DroppedPathsAreOfferedInOrderAndStartOneSearch) {
    Win->sourceList->AddItem(Path("\\Data"));
    // Data\Sub lies inside the listed Data and is refused, yet Third after it is still taken. A
    // covered path raises no notice and no box.
    Drop(Win, {Path("\\Other"), Path("\\Data\\Sub"), Path("\\Third")});

    EXPECT_EQ((std::vector<std::string>{Path("\\Data"), Path("\\Other"), Path("\\Third")}), Sources());
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    EXPECT_FALSE(Win->pExists->Visible());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(SectionOpened(3));
}

TEST_F(SourceListTest, DropOfOnlyRefusedPathsStillStartsTheSearch) {
    // A missing path is refused without the notice, but the search is still armed.
    Drop(Win, {Path("\\missing")});
    EXPECT_TRUE(Sources().empty());
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    EXPECT_FALSE(Win->pExists->Visible());
}

TEST_F(SourceListTest, DropDuringARunTakesNothing) {
    // A visible Pause button stands for a copy in progress. The drop then takes nothing, arms no
    // search and leaves section 4 open.
    Win->bbPause->SetVisible(true);
    Drop(Win, {Path("\\Data")});
    EXPECT_TRUE(Sources().empty());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    EXPECT_EQ(4, Win->ScrollBox2->Tag);
}

// A path that does not fit 259 characters is refused whole, even when its first 259 characters
// name a file that exists.
TEST_F(SourceListTest, DroppedPathTooLongForTheBufferIsRefusedNotCut) {
    std::string file = Path("\\");
    // The name is padded with 'n' until the whole path is exactly 259 characters.
    file += std::string(259 - file.size(), 'n');
    ASSERT_EQ(259u, file.size());
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << "cannot create a file with a 259-character path";
    CloseHandle(h);

    // The 263-character path is refused, and Data after it is still taken, so one refused name
    // does not stop the rest.
    Drop(Win, {file + "tail", Path("\\Data")});
    EXPECT_EQ(std::vector<std::string>{Path("\\Data")}, Sources());

    Drop(Win, {file});  // exactly 259 characters fit
    // The file is appended after Data.
    EXPECT_EQ((std::vector<std::string>{Path("\\Data"), file}), Sources());
}

// A name the code page cannot spell is refused with the notice: its 8-bit look-alike ("O.txt" for
// "\u03A9.txt") names another file, which a Delete would then remove.
TEST_F(SourceListTest, DroppedNameTheCodePageCannotSpellIsRefusedWithTheNotice) {
    const std::string lookAlike = Path("\\O.txt");
    // The look-alike file is given content, so the last check can show it was neither deleted nor
    // overwritten.
    ASSERT_TRUE(test_support::WriteBytes(lookAlike, "the real O"));
    // The folder is widened to UTF-16 and the name is made of U+03A9 and ".txt".
    const std::wstring omega = test_support::Wide(Path("")) + L"\\\x03A9.txt";
    HANDLE h = CreateFileW(omega.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);

    DropWide(Win, {test_support::Wide(Path("\\Other")), omega, test_support::Wide(Path("\\Third"))});

    // Other and Third on both sides are taken; only the name that cannot be spelt is left out.
    EXPECT_EQ((std::vector<std::string>{Path("\\Other"), Path("\\Third")}), Sources());
    EXPECT_TRUE(Win->pExists->Visible());
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    EXPECT_EQ("the real O", test_support::ReadBytes(lookAlike));
}

// Dropped names that spell a path in another way are listed as the full path they name.
TEST_F(SourceListTest, DroppedNamesAreListedAsFullPaths) {
    // Data\Sub\..\..\Other resolves to Other and Third\. to Third. Both exist, so no notice
    // appears.
    DropWide(Win, {test_support::Wide(Path("\\Data\\Sub\\..\\..\\Other")), test_support::Wide(Path("\\Third\\."))});
    EXPECT_EQ((std::vector<std::string>{Path("\\Other"), Path("\\Third")}), Sources());
    EXPECT_FALSE(Win->pExists->Visible());
}

}  // namespace
