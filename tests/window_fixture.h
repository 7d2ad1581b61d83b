// Shared fixture of the main-window tests: a real TQuorCopyPasteWin with its window, built as the
// program builds it, with message boxes and modal forms answered by the test.
//
//   class MyTest : public MainWindowTest {};
//   TEST_F(MyTest, Something) { Answers.push_back(IDYES); Win->...; EXPECT_EQ(1u, Boxes.size()); }
//
// SetUp removes the history files beside the test program, empties the clipboard and builds the
// window with no command-line argument. A test that needs other start conditions (history files,
// an argument, a list on the clipboard) prepares them and calls MakeWindow() again. The folder-tree
// timers are switched off after the build: their first tick would open the shell's browse dialogs,
// whose loops do not return until the dialogs end.
#pragma once

#include "TestFiles.h"
#include "Mainfrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// A message box the window asked for, instead of showing it.
struct AskedMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

class MainWindowTest : public ::testing::Test {
protected:
    TQuorCopyPasteWin* Win = nullptr;

    // The first command-line argument the next MakeWindow() hands to the constructor.
    std::string Argument;

    // Answers for the next message boxes, in order. When they are used up, a box gets its safe
    // answer: OK for a plain box, otherwise No, Cancel or Abort.
    std::deque<int> Answers;
    std::vector<AskedMessageBox> Boxes;
    // Modal forms shown (answered with ModalAnswer, mrCancel unless a test changes it).
    std::vector<TCustomForm*> ModalForms;
    TModalResult ModalAnswer = mrCancel;

    void SetUp() override {
        if (!Application) {
            new TApplication();
            Application->Initialize();
        }
        Application->SetTitle("Vandle");
        MessageBoxHook = [this](HWND owner, const std::string& text, const std::string& caption, UINT flags) {
            Boxes.push_back({owner, text, caption, flags});
            if (!Answers.empty()) {
                const int answer = Answers.front();
                Answers.pop_front();
                return answer;
            }
            return SafeAnswer(flags);
        };
        TCustomForm::ShowModalHook = [this](TCustomForm* form) {
            ModalForms.push_back(form);
            return ModalAnswer;
        };
        StartArgumentHook = [this] { return Argument; };
        RemoveHistoryFiles();
        EmptyClipboardNow();
        MakeWindow();
    }

    void TearDown() override {
        FreeWindow();
        StartArgumentHook = nullptr;
        TCustomForm::ShowModalHook = nullptr;
        MessageBoxHook = nullptr;
        RemoveHistoryFiles();
    }

    // Builds the window anew (freeing the one there is). Construction errors reach the test.
    void MakeWindow() {
        FreeWindow();
        Win = new TQuorCopyPasteWin(Application);
        Win->Timer1->SetEnabled(false);
        Win->Timer2->SetEnabled(false);
        QuorCopyPasteWin = Win;
        Application->SetMainForm(Win);
    }

    void FreeWindow() {
        delete Win;  // also clears QuorCopyPasteWin and the application's main form
        Win = nullptr;
        Application->ShowMainForm = true;
    }

    // Handles messages until the condition holds or the time is up; true when it held.
    static bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000) {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            Application->ProcessMessages();
            if (condition()) return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)),
                                      QS_ALLINPUT);
        }
    }

    // The entries of the source list, in order.
    std::vector<std::string> Sources() const { return Win->sourceList->Items(); }

    // The test program's folder, where the program keeps its history files.
    static std::string ProgramFolder() { return ExtractFilePath(ParamStr(0)); }
    static std::string NameFilterPath() { return ProgramFolder() + "NameFilter.dat"; }
    static std::string HistoryPath() { return ProgramFolder() + "HistoryPath.dat"; }

    static void RemoveHistoryFiles() {
        DeleteFileA(NameFilterPath().c_str());
        DeleteFileA(HistoryPath().c_str());
    }

    static void EmptyClipboardNow() {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

private:
    static int SafeAnswer(UINT flags) {
        switch (flags & MB_TYPEMASK) {
            case MB_YESNO:
                return IDNO;
            case MB_ABORTRETRYIGNORE:
                return IDABORT;
            case MB_OK:
                return IDOK;
            default:
                return IDCANCEL;
        }
    }
};

// The main window with the notification area played by the test (every icon request succeeds and
// is counted) and a folder of the test's own that holds a folder "Data".
class TrayAndFolderTest : public MainWindowTest {
protected:
    void SetUp() override {
        TTrayIcon::NotifyHook = [this](DWORD, NOTIFYICONDATAA*) {
            ++iconRequests_;
            return TRUE;
        };
        MainWindowTest::SetUp();
        ASSERT_FALSE(folder_.Path().empty());
        CreateDirectoryA((folder_.Path() + "\\Data").c_str(), nullptr);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        TTrayIcon::NotifyHook = nullptr;
    }

    test_support::TempFolder folder_{"main window"};
    int iconRequests_ = 0;
};
