// The notification-area icon and its menu, the closing of the main window, and the "About" page's
// links with the help lookup. The notification area is played by the test (TTrayIcon::NotifyHook),
// the shell's opening by ShellOpenHook, the icon's menu by TPopupMenu::PopupHook: nothing is really
// opened. Each test has an application object of its own, since closing the main window ends it.
#include "window_fixture.h"
#include "window_settings_sandbox.h"

#include <memory>
#include <set>
#include <utility>

namespace {

// A top-level window that stands in for an embedded browse dialog and notes the WM_CLOSE it gets.
class FakeBrowseDialog {
public:
    FakeBrowseDialog(std::vector<std::string>& closes, std::string name) : closes_(closes), name_(std::move(name)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TrayTestBrowseDialog";
        RegisterClassA(&wc);
        window_ = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FakeBrowseDialog() { DestroyWindow(window_); }
    FakeBrowseDialog(const FakeBrowseDialog&) = delete;
    FakeBrowseDialog& operator=(const FakeBrowseDialog&) = delete;
    HWND Window() const { return window_; }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<FakeBrowseDialog*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && msg == WM_CLOSE) {
            self->closes_.push_back(self->name_);
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    }
    std::vector<std::string>& closes_;
    std::string name_;
    HWND window_ = nullptr;
};

class TrayTest : public MainWindowTest {
protected:
    RegistrySandbox Registry;
    std::set<std::pair<HWND, UINT>> Icons;  // the icons the notification area shows
    int Adds = 0;
    std::vector<std::string> Opened;  // what the shell was asked to open
    std::vector<std::string> Closes;  // the browse dialogs that were sent WM_CLOSE
    HWND SavedDest = nullptr, SavedSource = nullptr;

    void SetUp() override {
        ASSERT_TRUE(Registry.Ok());
        saved_ = Application;
        Application = nullptr;  // the fixture makes a new one
        swapped_ = true;
        TTrayIcon::NotifyHook = [this](DWORD action, NOTIFYICONDATAA* data) -> BOOL {
            const auto id = std::make_pair(data->hWnd, data->uID);
            switch (action) {
                case NIM_ADD:
                    ++Adds;
                    return Icons.insert(id).second;  // the system refuses an icon it shows already
                case NIM_DELETE:
                    return Icons.erase(id) == 1;
                default:
                    return Icons.count(id) == 1;
            }
        };
        ShellOpenHook = [this](const std::string& target) { Opened.push_back(target); };
        SavedDest = DestBrowseDialog;
        SavedSource = SourceBrowseDialog;
        MainWindowTest::SetUp();
    }

    void TearDown() override {
        if (!swapped_) return;  // SetUp stopped before the window was built
        MainWindowTest::TearDown();
        DestBrowseDialog = SavedDest;
        SourceBrowseDialog = SavedSource;
        TPopupMenu::PopupHook = nullptr;
        ShellOpenHook = nullptr;
        TTrayIcon::NotifyHook = nullptr;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
        delete Application;
        Application = saved_;
    }

    // A mouse message as the notification area reports it to the icon's window.
    void IconMessage(UINT mouseMessage) {
        SendMessageA(Win->TrayIcon1->CallbackWindow(), TTrayIcon::CallbackMessage, 1, mouseMessage);
    }

    bool WindowShows() { return IsWindowVisible(Win->Handle()) != FALSE; }

    // True when the program was told to end: the message loop's quit message waits in the queue.
    static bool QuitPosted() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
    }

private:
    TApplication* saved_ = nullptr;
    bool swapped_ = false;
};

TEST_F(TrayTest, ShowingTheWindowAgainLeavesExactlyOneIcon) {
    Win->TrayIcon1->SetVisible(false);
    ASSERT_TRUE(Icons.empty());

    const int before = Adds;
    Win->Show();
    EXPECT_EQ(1u, Icons.size());
    EXPECT_TRUE(Win->TrayIcon1->Visible());

    // Hidden by the end of a run and shown again: the refused second add is passed over.
    Win->Hide();
    Win->Show();
    EXPECT_TRUE(WindowShows());
    EXPECT_EQ(1u, Icons.size());
    EXPECT_EQ(before + 2, Adds);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TrayTest, APressOfAnyButtonOnTheIconShowsAndRestoresTheWindow) {
    for (UINT press : {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN}) {
        SCOPED_TRACE(press);
        Win->Show();
        ShowWindow(Win->Handle(), SW_MINIMIZE);
        Win->Hide();
        ASSERT_FALSE(WindowShows());

        IconMessage(press);
        EXPECT_TRUE(WindowShows());
        EXPECT_FALSE(IsIconic(Win->Handle()));
    }
    // A release other than the right one's neither shows a menu nor changes anything.
    int menus = 0;
    TPopupMenu::PopupHook = [&](TPopupMenu*) -> TMenuItem* {
        ++menus;
        return nullptr;
    };
    Win->Hide();
    IconMessage(WM_LBUTTONUP);
    EXPECT_FALSE(WindowShows());
    EXPECT_EQ(0, menus);
}

TEST_F(TrayTest, TheIconsMenuHoldsHelpExitAndAboutInThisOrder) {
    TPopupMenu* menu = Win->TrayIcon1->PopupMenu;
    ASSERT_EQ(Win->PopupMenu2, menu);
    ASSERT_EQ(3, menu->ItemCount());
    EXPECT_EQ(Win->Help1, menu->Items(0));
    EXPECT_EQ(Win->Exit1, menu->Items(1));
    EXPECT_EQ(Win->About1, menu->Items(2));
    EXPECT_EQ("Help", Win->Help1->Caption());
    EXPECT_EQ("Exit", Win->Exit1->Caption());
    EXPECT_EQ("About", Win->About1->Caption());

    // "Help" is the help lookup; with no help file beside the program it opens the web page.
    Win->Help1->Click();
    EXPECT_EQ(std::vector<std::string>{Win->Label8->Caption()}, Opened);

    // "About" does nothing beyond closing the menu.
    Win->Show();
    Win->About1->Click();
    EXPECT_TRUE(WindowShows());
    EXPECT_EQ(1u, Opened.size());
    EXPECT_FALSE(QuitPosted());
}

TEST_F(TrayTest, ARightClickShowsTheWindowThenTheMenuAndExitEndsTheProgram) {
    Win->Hide();
    bool shownAtMenu = false;
    TPopupMenu::PopupHook = [&](TPopupMenu* menu) -> TMenuItem* {
        shownAtMenu = WindowShows();
        EXPECT_EQ(Win->PopupMenu2, menu);
        return Win->Exit1;
    };
    IconMessage(WM_RBUTTONDOWN);
    EXPECT_TRUE(WindowShows());
    EXPECT_FALSE(QuitPosted());

    IconMessage(WM_RBUTTONUP);
    EXPECT_TRUE(shownAtMenu);
    EXPECT_FALSE(WindowShows());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(Boxes.empty());  // no question
}

TEST_F(TrayTest, ClosingTheWindowEndsTheBrowseDialogsAndTheProgram) {
    FakeBrowseDialog dest(Closes, "destination"), source(Closes, "source");
    DestBrowseDialog = dest.Window();
    SourceBrowseDialog = source.Window();
    Win->Show();

    // The close button: the system sends WM_CLOSE.
    SendMessageA(Win->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"destination", "source"}), Closes);
    EXPECT_FALSE(WindowShows());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TrayTest, ExitHidesTheWindowAndClosesItAndSkipsADialogNeverOpened) {
    FakeBrowseDialog source(Closes, "source");
    DestBrowseDialog = nullptr;  // never opened
    SourceBrowseDialog = source.Window();
    Win->Show();

    Win->Exit1Click(Win->Exit1);
    EXPECT_EQ(std::vector<std::string>{"source"}, Closes);
    EXPECT_FALSE(WindowShows());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(QuitPosted());
}

// "Exit" chosen in the icon's menu while a search walks a tree: the search ends at its next look at
// its flag, with the tree only partly counted, and the message loop has nothing more to run.
TEST_F(TrayTest, ExitDuringASearchEndsTheSearchAndTheProgram) {
    test_support::TempFolder tree("tray exit search");
    constexpr int kFolders = 200;
    for (int i = 0; i < kFolders; ++i) tree.File("f" + std::to_string(i) + "\\a.txt", "a");
    ASSERT_GE(Win->AddSource(tree.Path()), 0);
    // The browse dialogs whose loops hold the program while it runs.
    FakeBrowseDialog dest(Closes, "destination"), source(Closes, "source");
    DestBrowseDialog = dest.Window();
    SourceBrowseDialog = source.Window();
    Win->Show();
    TPopupMenu::PopupHook = [&](TPopupMenu*) -> TMenuItem* { return Win->Exit1; };
    // The right button's release reaches the icon at the search's first look at the messages.
    PostMessageA(Win->TrayIcon1->CallbackWindow(), TTrayIcon::CallbackMessage, 1, WM_RBUTTONUP);

    Win->SearchTimerTimer(Win->SearchTimer);

    EXPECT_FALSE(WindowShows());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(Win->StopSearch->Enabled()) << "the search has ended";
    EXPECT_LT(Win->FFoundFiles, kFolders) << "the search went on to the end";
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    EXPECT_EQ((std::vector<std::string>{"destination", "source"}), Closes) << "the browse dialogs' loops go on";
    // The loop that would take the program on returns at once.
    Application->ShowMainForm = false;
    Application->Run();
    EXPECT_FALSE(WindowShows());
}

TEST_F(TrayTest, TheAboutLinksOpenTheWebPageAndAMailToSupport) {
    const std::string page = Win->Label8->Caption();
    const std::string mail = Win->Label9->Caption();
    EXPECT_EQ(0u, page.find("http"));
    EXPECT_NE(std::string::npos, mail.find('@'));

    Win->Label8Click(Win->Label8);
    Win->Label9Click(Win->Label9);
    EXPECT_EQ((std::vector<std::string>{page, "mailto:" + mail + "?subject=Question About Tessel [software]"}), Opened);
}

// The help lookup over the files beside the program: the first of help.chm, help.hlp, help.htm,
// help.html, help.txt that is a file, else the web page.
TEST_F(TrayTest, HelpOpensTheFirstHelpFileBesideTheProgramElseTheWebPage) {
    struct Case {
        std::vector<std::string> files;    // created beside the program
        std::vector<std::string> folders;  // created beside the program
        std::string expected;              // a file's name, or "" for the web page
    };
    const Case cases[] = {
        {{}, {}, ""},
        {{"help.txt", "help.html"}, {}, "help.html"},
        {{"help.txt"}, {}, "help.txt"},
        {{"help.html", "help.htm"}, {}, "help.htm"},
        {{"help.hlp", "help.txt"}, {}, "help.hlp"},
        {{"help.chm", "help.hlp", "help.htm", "help.html", "help.txt"}, {}, "help.chm"},
        {{}, {"help.chm"}, ""},
        {{"help.txt"}, {"help.chm", "help.hlp"}, "help.txt"},
    };
    const std::string folder = ProgramFolder();
    const std::string names[] = {"help.chm", "help.hlp", "help.htm", "help.html", "help.txt"};
    auto removeAll = [&] {
        for (const std::string& name : names) {
            DeleteFileA((folder + name).c_str());
            RemoveDirectoryA((folder + name).c_str());
        }
    };
    removeAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.empty() ? "web page" : c.expected);
        for (const std::string& f : c.files) {
            HANDLE h = CreateFileA((folder + f).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, h) << f;
            CloseHandle(h);
        }
        for (const std::string& d : c.folders) ASSERT_TRUE(CreateDirectoryA((folder + d).c_str(), nullptr)) << d;

        Opened.clear();
        Win->Label11Click(Win->Label11);
        EXPECT_EQ(std::vector<std::string>{c.expected.empty() ? Win->Label8->Caption() : folder + c.expected}, Opened);
        removeAll();
    }
    EXPECT_TRUE(Boxes.empty());
}

}  // namespace
