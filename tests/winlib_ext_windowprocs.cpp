// The boundary of our window procedures: whatever a handler throws (a standard exception, one of
// ours, or anything else) goes to the application's exception box and ends there, and the hidden
// windows of the timers, the notification icon and the menus come from one helper.
#include "ExtCtrls.h"
#include "Forms.h"
#include "TrayIcon.h"
#include "WindowProcs.h"

#include "winlib_ext_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using test_support::EnsureApplication;
using test_support::PumpUntil;

namespace {

// Collects what reaches the application's exception box while it lives.
class ExceptionBox {
public:
    ExceptionBox() : previous_(Application->OnException) {
        Application->OnException = [this](TObject*, const Exception& e) { seen.push_back(e.Message()); };
    }
    ~ExceptionBox() { Application->OnException = previous_; }
    ExceptionBox(const ExceptionBox&) = delete;
    ExceptionBox& operator=(const ExceptionBox&) = delete;

    std::vector<std::string> seen;

private:
    TExceptionEvent previous_;
};

// What a handler throws, and the text the exception box then shows.
struct Throw {
    const char* kind;
    std::function<void()> raise;
    const char* text;
};

const std::vector<Throw>& Throws() {
    static const std::vector<Throw> throws{
        {"standard", [] { throw std::runtime_error("standard text"); }, "standard text"},
        {"ours", [] { throw Exception("our text"); }, "our text"},
        {"other", [] { throw 42; }, "Unexpected error in a window procedure"},
    };
    return throws;
}

class WindowProcs : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

}  // namespace

TEST_F(WindowProcs, CallGuardedHandsEveryKindOfExceptionToTheBoxAndEndsIt) {
    for (const Throw& t : Throws()) {
        SCOPED_TRACE(t.kind);
        ExceptionBox box;
        EXPECT_FALSE(CallGuarded(t.raise));
        EXPECT_EQ(box.seen, std::vector<std::string>{t.text});
    }
    ExceptionBox box;
    int ran = 0;
    EXPECT_TRUE(CallGuarded([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(box.seen.empty());
}

TEST_F(WindowProcs, AnExceptionBoxThatThrowsInTurnStillEndsAtTheBoundary) {
    const TExceptionEvent previous = Application->OnException;
    Application->OnException = [](TObject*, const Exception&) { throw std::logic_error("the box failed"); };
    bool guarded = true;
    EXPECT_NO_THROW(guarded = CallGuarded([] { throw std::runtime_error("first"); }));
    Application->OnException = previous;
    EXPECT_FALSE(guarded);
}

TEST_F(WindowProcs, ATimerHandlerThatThrowsIsReportedAndTheTimerGoesOn) {
    for (const Throw& t : Throws()) {
        SCOPED_TRACE(t.kind);
        ExceptionBox box;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        int ticks = 0;
        timer.SetOnTimer([&](TObject*) {
            if (++ticks == 1) t.raise();
        });
        EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; })) << "the timer goes on after the exception";
        timer.SetEnabled(false);
        EXPECT_EQ(box.seen, std::vector<std::string>{t.text});
    }
}

TEST_F(WindowProcs, ATrayHandlerThatThrowsIsReportedAndTheMessageCountsAsHandled) {
    const auto previousHook = TTrayIcon::NotifyHook;
    TTrayIcon::NotifyHook = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };  // the shell is not asked
    for (const Throw& t : Throws()) {
        SCOPED_TRACE(t.kind);
        ExceptionBox box;
        TTrayIcon tray(nullptr);
        int presses = 0;
        tray.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
            ++presses;
            t.raise();
        };
        const LRESULT result = SendMessageA(tray.CallbackWindow(), TTrayIcon::CallbackMessage, 1, WM_LBUTTONDOWN);
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(box.seen, std::vector<std::string>{t.text});
    }
    TTrayIcon::NotifyHook = previousHook;
}

namespace {

int HiddenProcedureCalls = 0;
LRESULT CALLBACK CountingProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) {
        ++HiddenProcedureCalls;
        return static_cast<LRESULT>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

TEST_F(WindowProcs, HiddenWindowsShareTheirClassAndCarryTheirObject) {
    int first = 0, second = 0;
    HWND messageOnly = CreateHiddenWindow("TWindowProcsTest", CountingProcedure, &first, true, "no window");
    HWND popup = CreateHiddenWindow("TWindowProcsTest", CountingProcedure, &second, false, "no window");
    ASSERT_TRUE(messageOnly && popup);
    // The class was registered once, with the procedure: both windows reach it, each with its object.
    HiddenProcedureCalls = 0;
    EXPECT_EQ(SendMessageA(messageOnly, WM_APP, 0, 0), reinterpret_cast<LRESULT>(&first));
    EXPECT_EQ(SendMessageA(popup, WM_APP, 0, 0), reinterpret_cast<LRESULT>(&second));
    EXPECT_EQ(HiddenProcedureCalls, 2);
    EXPECT_FALSE(IsWindowVisible(messageOnly));
    EXPECT_FALSE(IsWindowVisible(popup));
    // Only the message-only window is among the message-only windows; the other is a tool window,
    // which gets broadcasts and has no taskbar button.
    EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, "TWindowProcsTest", nullptr), messageOnly);
    EXPECT_TRUE(GetWindowLongA(popup, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    DestroyWindow(messageOnly);
    DestroyWindow(popup);
}
