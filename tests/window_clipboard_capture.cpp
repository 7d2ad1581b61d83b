// Clipboard monitoring: lists of files put on the real clipboard in the CF_HDROP format, as Explorer
// puts them there, are captured by the window (a viewer in the system's chain) and applied by
// SysClipTimer; and the window's part in the viewer chain. The registry is the test's own (the
// option "Monitor the clipboard of file system." is stored when it changes), and the notification
// area is played by the test.
#include "window_fixture.h"
#include "window_settings_sandbox.h"

#include <shlobj.h>

#include <cstring>

namespace {

using namespace test_support;

using Paths = std::vector<std::string>;

// A dropped-file list: the header, then each name with its zero, then the closing zero.
std::vector<BYTE> WideList(const std::vector<std::wstring>& names) {
    std::vector<BYTE> block(sizeof(DROPFILES));
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof header);
    for (const std::wstring& name : names) {
        const auto* bytes = reinterpret_cast<const BYTE*>(name.c_str());
        block.insert(block.end(), bytes, bytes + (name.size() + 1) * sizeof(wchar_t));
    }
    block.insert(block.end(), sizeof(wchar_t), 0);
    return block;
}

std::vector<BYTE> WideList(const Paths& paths) {
    std::vector<std::wstring> names;
    for (const std::string& p : paths) names.push_back(Wide(p));
    return WideList(names);
}

std::vector<BYTE> AnsiList(const Paths& paths) {
    std::vector<BYTE> block(sizeof(DROPFILES));
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(block.data(), &header, sizeof header);
    for (const std::string& p : paths) block.insert(block.end(), p.c_str(), p.c_str() + p.size() + 1);
    block.push_back(0);
    return block;
}

// Replaces the clipboard's content by one block in one format; the viewers hear of it at once.
bool PutOnClipboard(UINT format, const std::vector<BYTE>& block) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.empty() ? 1 : block.size());
    if (!memory) return false;
    std::memcpy(GlobalLock(memory), block.data(), block.size());
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool ok = SetClipboardData(format, memory) != nullptr;
    if (!ok) GlobalFree(memory);
    CloseClipboard();
    return ok;
}

bool PutFiles(const Paths& paths) { return PutOnClipboard(CF_HDROP, WideList(paths)); }

// A window of another program in the viewer chain: it notes what reaches it, and the state of the
// main window's capture at that moment.
struct Note {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    bool captureArmed;  // SysClipTimer was on when the note arrived
};

class FakeViewer {
public:
    explicit FakeViewer(TQuorCopyPasteWin*& win) : win_(win) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ClipboardTestViewer";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FakeViewer() {
        Leave();
        DestroyWindow(window_);
    }
    FakeViewer(const FakeViewer&) = delete;
    FakeViewer& operator=(const FakeViewer&) = delete;

    HWND Window() const { return window_; }
    void Join() {
        next_ = SetClipboardViewer(window_);
        joined_ = true;
        notes.clear();
    }
    void Leave() {
        if (joined_) ChangeClipboardChain(window_, next_);
        joined_ = false;
    }
    std::vector<Note> notes;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<FakeViewer*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && (msg == WM_DRAWCLIPBOARD || msg == WM_CHANGECBCHAIN)) {
            const bool armed = self->win_ && self->win_->SysClipTimer->Enabled();
            self->notes.push_back({msg, wp, lp, armed});
            if (msg == WM_CHANGECBCHAIN && reinterpret_cast<HWND>(wp) == self->next_)
                self->next_ = reinterpret_cast<HWND>(lp);
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    }
    TQuorCopyPasteWin*& win_;
    HWND window_ = nullptr;
    HWND next_ = nullptr;
    bool joined_ = false;
};

class ClipboardTest : public MainWindowTest {
protected:
    RegistrySandbox Registry;
    test_support::TempFolder Temp{"clipboard test"};
    std::string A, B, C, Old, Sub, SubFile;
    int IconAdds = 0;

    void SetUp() override {
        ASSERT_TRUE(Registry.Ok());
        ASSERT_FALSE(Temp.Path().empty());
        const std::string t = Temp.Path() + "\\";
        A = t + "a.txt";
        B = t + "b.txt";
        C = t + "c.txt";
        Old = t + "old";
        Sub = t + "sub";
        SubFile = Sub + "\\d.txt";
        ASSERT_TRUE(WriteBytes(A, "aaaa") && WriteBytes(B, "bb") && WriteBytes(C, "c"));
        ASSERT_TRUE(CreateDirectoryA(Old.c_str(), nullptr) && CreateDirectoryA(Sub.c_str(), nullptr));
        ASSERT_TRUE(WriteBytes(SubFile, "ddd") && WriteBytes(Old + "\\e.txt", "e"));
        TTrayIcon::NotifyHook = [this](DWORD action, NOTIFYICONDATAA*) -> BOOL {
            if (action == NIM_ADD) ++IconAdds;
            return TRUE;
        };
        MainWindowTest::SetUp();
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        EmptyClipboardNow();
        TTrayIcon::NotifyHook = nullptr;
    }

    Paths Captured() const { return Paths(Win->FClipFiles->begin(), Win->FClipFiles->end()); }

    // The source list holds only the old folder, no capture waits and no search or animation runs.
    void StartFromOldSource() {
        ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
        Win->sourceList->ClearItems();
        ASSERT_EQ(0, Win->AddSource(Old));
        Win->FClipFiles->Clear();
        Win->FStopSearch = false;
    }

    bool Settled() const {
        return !Win->SysClipTimer->Enabled() && !Win->SearchTimer->Enabled() && !Win->StopSearch->Enabled() &&
               !Win->Timer3->Enabled();
    }

    // Makes the window look as it does while a run is active (Begin disabled, Pause shown).
    void LookLikeARun(bool active) {
        Win->bbBegin->SetEnabled(!active);
        Win->bbPause->SetVisible(active);
    }
};

TEST_F(ClipboardTest, ACopiedListBecomesTheSourcesOfACopyAndTheWindowComesToTheFront) {
    StartFromOldSource();
    Win->rbCopyClick(Win->rbCut);
    ASSERT_TRUE(Win->rbCut->Checked());
    Win->Show();
    Win->Hide();

    ASSERT_TRUE(PutFiles({A, B, C}));
    // Captured at once; applied by the timer.
    EXPECT_EQ((Paths{A, B, C}), Captured());
    EXPECT_TRUE(Win->FStopSearch);
    EXPECT_TRUE(Win->SysClipTimer->Enabled());
    EXPECT_EQ(Paths{Old}, Sources());

    ASSERT_TRUE(PumpUntil([&] { return !Win->SysClipTimer->Enabled(); }));
    EXPECT_EQ((Paths{A, B, C}), Sources());
    EXPECT_TRUE(Win->rbCopy->Checked());  // cut in Explorer is a Copy here
    EXPECT_FALSE(Win->rbCut->Checked());
    EXPECT_TRUE(IsWindowVisible(Win->Handle()));
    EXPECT_NE(0, GetWindowLongA(Win->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(Win->Handle(), GetForegroundWindow());

    // The search runs over the new sources and the destination section opens.
    ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(3, Win->FFoundFiles);
    EXPECT_EQ(7, Win->FFoundBytes);
    EXPECT_EQ(3, Win->ScrollBox2->Tag);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ClipboardTest, ASingleFileIsIgnoredAndOtherListsReplaceTheSources) {
    const std::string gone = Temp.Path() + "\\gone";
    struct Case {
        const char* name;
        Paths list;
        bool taken;
        Paths sources;  // afterwards, when taken
    };
    const Case cases[] = {
        {"one file", {A}, false, {}},
        {"one folder", {Sub}, true, {Sub}},
        {"two files", {A, B}, true, {A, B}},
        {"a folder and a file inside it", {Sub, SubFile}, true, {Sub}},
        {"a file inside a folder, then the folder", {SubFile, Sub}, true, {Sub}},
        {"paths that are gone", {gone + "1", gone + "2"}, true, {}},
        {"one path that is gone", {gone}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFromOldSource();
        ASSERT_TRUE(PutFiles(c.list));
        ASSERT_TRUE(PumpUntil([&] { return !Win->SysClipTimer->Enabled(); }));
        if (c.taken) {
            EXPECT_EQ(c.sources, Sources());
            EXPECT_TRUE(Win->SearchTimer->Enabled() || Win->StopSearch->Enabled() || !Win->FStopSearch);
        } else {
            // The list is left alone; a search that ran stays stopped and is not started again.
            EXPECT_EQ(Paths{Old}, Sources());
            EXPECT_TRUE(Win->FStopSearch);
            EXPECT_FALSE(Win->SearchTimer->Enabled());
        }
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ClipboardTest, NothingIsTakenDuringARunAndNothingHappensWhenItEnds) {
    StartFromOldSource();
    LookLikeARun(true);
    const int adds = IconAdds;
    ASSERT_TRUE(PutFiles({A, B}));
    EXPECT_EQ(adds + 1, IconAdds);  // the icon is put back all the same
    EXPECT_TRUE(Captured().empty());
    EXPECT_FALSE(Win->SysClipTimer->Enabled());
    EXPECT_FALSE(Win->FStopSearch);

    LookLikeARun(false);
    Application->ProcessMessages();
    EXPECT_FALSE(Win->SysClipTimer->Enabled());
    EXPECT_EQ(Paths{Old}, Sources());
}

TEST_F(ClipboardTest, NothingIsTakenWithMonitoringOffAndTheNextListIsTakenWhenItIsOnAgain) {
    StartFromOldSource();
    Win->cbMonitorClipboard->SetChecked(false);
    const int adds = IconAdds;
    ASSERT_TRUE(PutFiles({A, B}));
    EXPECT_EQ(adds + 1, IconAdds);
    EXPECT_TRUE(Captured().empty());
    EXPECT_FALSE(Win->SysClipTimer->Enabled());
    EXPECT_FALSE(Win->FStopSearch);

    Win->cbMonitorClipboard->SetChecked(true);
    EXPECT_FALSE(Win->SysClipTimer->Enabled());  // what was copied meanwhile is not remembered
    ASSERT_TRUE(PutFiles({B, C}));
    EXPECT_EQ((Paths{B, C}), Captured());
    ASSERT_TRUE(PumpUntil([&] { return !Win->SysClipTimer->Enabled(); }));
    EXPECT_EQ((Paths{B, C}), Sources());
}

// The first notice, which arrives while the window is being created, puts the icon up too.
TEST_F(ClipboardTest, EveryNoticePutsTheIconBackAndARefusedIconStopsNothing) {
    EXPECT_EQ(1, IconAdds);
    EXPECT_TRUE(Win->TrayIcon1->Visible());
    StartFromOldSource();

    TTrayIcon::NotifyHook = [this](DWORD action, NOTIFYICONDATAA*) -> BOOL {
        if (action == NIM_ADD) ++IconAdds;
        return FALSE;  // the notification area refuses every icon
    };
    ASSERT_TRUE(PutFiles({A, B}));
    EXPECT_EQ(2, IconAdds);
    EXPECT_EQ((Paths{A, B}), Captured());
    EXPECT_TRUE(Win->SysClipTimer->Enabled());
    EXPECT_TRUE(Boxes.empty());
    Win->SysClipTimer->SetEnabled(false);
}

TEST_F(ClipboardTest, TextAndPicturesCaptureNothing) {
    StartFromOldSource();
    const std::string text = A + "\r\n" + B;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + 4);
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = 1;
    bih.biHeight = 1;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    std::memcpy(dib.data(), &bih, sizeof bih);
    const struct {
        UINT format;
        std::vector<BYTE> block;
    } cases[] = {{CF_TEXT, std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1)}, {CF_DIB, dib}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_TRUE(PutOnClipboard(c.format, c.block));
        EXPECT_TRUE(Captured().empty());
        EXPECT_FALSE(Win->SysClipTimer->Enabled());
        EXPECT_FALSE(Win->FStopSearch);
    }
    EXPECT_EQ(Paths{Old}, Sources());
}

TEST_F(ClipboardTest, TheListWaitsWhileARunIsActiveOrASearchRuns) {
    StartFromOldSource();
    ASSERT_TRUE(PutFiles({A, B}));
    ASSERT_TRUE(Win->SysClipTimer->Enabled());

    // "Begin" disabled: a run is active (the list was taken just before it began).
    Win->bbBegin->SetEnabled(false);
    Win->SysClipTimerTimer(Win->SysClipTimer);
    EXPECT_TRUE(Win->SysClipTimer->Enabled());
    EXPECT_EQ(Paths{Old}, Sources());
    Win->bbBegin->SetEnabled(true);

    // "Stop searching..." enabled: a search runs; the capture has told it to stop.
    Win->StopSearch->SetEnabled(true);
    Win->SysClipTimerTimer(Win->SysClipTimer);
    EXPECT_TRUE(Win->SysClipTimer->Enabled());
    EXPECT_TRUE(Win->FStopSearch);
    EXPECT_EQ(Paths{Old}, Sources());
    Win->StopSearch->SetEnabled(false);

    ASSERT_TRUE(PumpUntil([&] { return !Win->SysClipTimer->Enabled(); }));
    EXPECT_EQ((Paths{A, B}), Sources());
}

TEST_F(ClipboardTest, ALaterCaptureReplacesOneThatWaits) {
    StartFromOldSource();
    Win->StopSearch->SetEnabled(true);  // a search runs: the captured list waits for its end
    ASSERT_TRUE(PutFiles({A, B}));
    ASSERT_TRUE(PutFiles({Sub, C}));
    EXPECT_EQ((Paths{Sub, C}), Captured());
    Win->StopSearch->SetEnabled(false);
    ASSERT_TRUE(PumpUntil([&] { return !Win->SysClipTimer->Enabled(); }));
    EXPECT_EQ((Paths{Sub, C}), Sources());
}

// Lists that other programs put there: names are taken in order, and what cannot be read as a
// whole path of the system's code page is passed over, never shortened or bent into another name.
TEST_F(ClipboardTest, NamesThatCannotBeReadWholeArePassedOver) {
    const std::string longest = "C:\\" + std::string(256, 'x');      // 259 characters: fits the buffer
    const std::string tooLong = longest + "y";                       // 260: does not
    const std::wstring omega = Wide(Temp.Path()) + L"\\\x03A9.txt";  // no such letter in the code page

    std::vector<BYTE> unterminated = AnsiList({A});
    unterminated.pop_back();  // the closing zero
    const std::string tail = B;
    unterminated.insert(unterminated.end(), tail.begin(), tail.end());  // runs to the end of the block

    std::vector<BYTE> pastTheEnd = AnsiList({A, B});
    DROPFILES header{};
    std::memcpy(&header, pastTheEnd.data(), sizeof header);
    header.pFiles = static_cast<DWORD>(pastTheEnd.size() + 64);
    std::memcpy(pastTheEnd.data(), &header, sizeof header);

    const std::vector<BYTE> shortBlock(sizeof(DROPFILES) - 4, 0);

    // Names said to begin inside the header: its own bytes would be read as names.
    std::vector<BYTE> insideTheHeader = AnsiList({A});
    std::memcpy(&header, insideTheHeader.data(), sizeof header);
    header.pFiles = 0;
    std::memcpy(insideTheHeader.data(), &header, sizeof header);
    std::vector<BYTE> insideTheHeaderWide = WideList(Paths{A});
    std::memcpy(&header, insideTheHeaderWide.data(), sizeof header);
    header.pFiles = 8;
    std::memcpy(insideTheHeaderWide.data(), &header, sizeof header);

    // The only name runs to the end of the block without its zero.
    std::vector<BYTE> onlyNameUnterminated = WideList(Paths{A});
    onlyNameUnterminated.resize(onlyNameUnterminated.size() - 2 * sizeof(wchar_t));

    struct Case {
        const char* name;
        std::vector<BYTE> block;
        bool captured;
        Paths paths;
    };
    const Case cases[] = {
        {"8-bit names", AnsiList({A, B}), true, {A, B}},
        {"a name of 259 characters", WideList(Paths{A, longest}), true, {A, longest}},
        {"a name of 260 characters", WideList(Paths{A, tooLong, B}), true, {A, B}},
        {"an 8-bit name of 260 characters", AnsiList({tooLong, B}), true, {B}},
        {"a name the code page cannot spell",
         WideList(std::vector<std::wstring>{Wide(A), omega, Wide(B)}),
         true,
         {A, B}},
        {"a name that runs to the end of the block", unterminated, true, {A}},
        {"an empty list", WideList(Paths{}), false, {}},
        {"names said to begin inside the header", insideTheHeader, false, {}},
        {"wide names said to begin inside the header", insideTheHeaderWide, false, {}},
        {"an only name without its zero", onlyNameUnterminated, false, {}},
        {"names said to lie past the end", pastTheEnd, false, {}},
        {"a block shorter than its header", shortBlock, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win->FClipFiles->Clear();
        Win->FClipFiles->Add("earlier");
        Win->SysClipTimer->SetEnabled(false);
        Win->FStopSearch = false;
        ASSERT_TRUE(PutOnClipboard(CF_HDROP, c.block));
        if (c.captured) {
            EXPECT_EQ(c.paths, Captured());
        } else {
            EXPECT_EQ(Paths{"earlier"}, Captured());
        }
        EXPECT_EQ(c.captured, Win->SysClipTimer->Enabled());
        EXPECT_EQ(c.captured, Win->FStopSearch);
    }
    Win->SysClipTimer->SetEnabled(false);
}

TEST_F(ClipboardTest, TheWindowJoinsTheChainWhenCreatedPassesNoticesOnFirstAndLeavesWhenDestroyed) {
    FreeWindow();
    FakeViewer other(Win);
    other.Join();
    MakeWindow();
    const HWND self = Win->Handle();
    EXPECT_EQ(self, GetClipboardViewer());
    EXPECT_EQ(other.Window(), Win->FNextClipViewer);

    other.notes.clear();
    ASSERT_TRUE(PutFiles({A, B}));
    ASSERT_EQ(1u, other.notes.size());
    EXPECT_EQ(static_cast<UINT>(WM_DRAWCLIPBOARD), other.notes[0].msg);
    EXPECT_FALSE(other.notes[0].captureArmed);  // passed on before this window took the list
    EXPECT_TRUE(Win->SysClipTimer->Enabled());

    Win->SysClipTimer->SetEnabled(false);
    FreeWindow();
    EXPECT_EQ(other.Window(), GetClipboardViewer());
}

TEST_F(ClipboardTest, ChainChangesMoveOrPassOnTheNextViewer) {
    FreeWindow();
    FakeViewer first(Win), second(Win);
    first.Join();
    second.Join();  // chain: second, first
    MakeWindow();   // chain: the window, second, first
    ASSERT_EQ(second.Window(), Win->FNextClipViewer);
    first.notes.clear();
    second.notes.clear();

    // A viewer further down leaves: the notice goes on, unchanged, and the next viewer stays.
    first.Leave();
    EXPECT_EQ(second.Window(), Win->FNextClipViewer);
    ASSERT_EQ(1u, second.notes.size());
    EXPECT_EQ(static_cast<UINT>(WM_CHANGECBCHAIN), second.notes[0].msg);
    EXPECT_EQ(reinterpret_cast<WPARAM>(first.Window()), second.notes[0].wp);

    // A notice about some other window with its follower is passed on with the same values.
    SendMessageA(Win->Handle(), WM_CHANGECBCHAIN, 0x1234, 0x5678);
    ASSERT_EQ(2u, second.notes.size());
    EXPECT_EQ(0x1234u, second.notes[1].wp);
    EXPECT_EQ(0x5678, second.notes[1].lp);
    EXPECT_EQ(second.Window(), Win->FNextClipViewer);

    // The next viewer itself leaves: the one after it (none here) becomes the next, and is told nothing.
    second.Leave();
    EXPECT_EQ(nullptr, Win->FNextClipViewer);
    EXPECT_EQ(2u, second.notes.size());
    ASSERT_TRUE(PutFiles({A, B}));
    EXPECT_EQ(2u, second.notes.size());
    EXPECT_EQ((Paths{A, B}), Captured());
    Win->SysClipTimer->SetEnabled(false);
}

// The first notice comes while the window is being created, before the stored setting is read: a
// list on the clipboard at start is taken even with monitoring stored as off, and replaces a source
// from the command line.
TEST_F(ClipboardTest, AListOnTheClipboardAtStartIsTakenWhateverTheStoredSetting) {
    FreeWindow();
    ASSERT_TRUE(RegistrySandbox::SetDword(HKEY_CURRENT_USER, "SOFTWARE\\QuorVandle", "MonitorClipboard", 0));
    ASSERT_TRUE(PutFiles({A, B}));
    Argument = Sub;
    MakeWindow();
    EXPECT_FALSE(Win->cbMonitorClipboard->Checked());
    EXPECT_EQ((Paths{A, B}), Captured());
    EXPECT_TRUE(Win->SysClipTimer->Enabled());
    EXPECT_EQ(Paths{Sub}, Sources());
    EXPECT_TRUE(Win->ParamTimer4->Enabled());

    Win->Show();
    ASSERT_TRUE(PumpUntil([&] { return !Win->SysClipTimer->Enabled(); }));
    EXPECT_EQ((Paths{A, B}), Sources());

    // With monitoring off, later lists are not taken.
    ASSERT_TRUE(PutFiles({C, Sub}));
    EXPECT_EQ((Paths{A, B}), Captured());
    EXPECT_FALSE(Win->SysClipTimer->Enabled());
    Win->ParamTimer4->SetEnabled(false);
}

}  // namespace
