// Timers: countdown kept when enabled again, restarted by a new interval, held back without a handler,
// ticking inside nested modal loops.
#include "ExtCtrls.h"
#include "Forms.h"

#include "winlib_ext_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using test_support::EnsureApplication;
using test_support::PumpUntil;

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    void TearDown() override {
        for (auto it = timers_.rbegin(); it != timers_.rend(); ++it) delete *it;
    }
    TTimer* NewTimer(unsigned interval, bool enabled) {
        auto* t = new TTimer(nullptr);
        t->SetEnabled(enabled);
        t->SetInterval(interval);
        timers_.push_back(t);
        return t;
    }
    std::vector<TTimer*> timers_;
};

}  // namespace

TEST_F(TimerTest, EnabledByDefaultButIdleWithoutHandler) {
    auto* t = NewTimer(1000, true);
    EXPECT_TRUE(t->Enabled());
    EXPECT_FALSE(t->Running());
    t->SetOnTimer([](TObject*) {});
    EXPECT_TRUE(t->Running());
    t->SetEnabled(false);
    EXPECT_FALSE(t->Running());
    t->SetEnabled(true);
    t->SetInterval(0);
    EXPECT_FALSE(t->Running()) << "an interval of 0 stops the timer";
}

TEST_F(TimerTest, TimerWithoutHandlerDoesNotTick) {
    // The handler is put in place behind the timer's back: a timer that ran without one would call it.
    auto* idle = NewTimer(10, true);
    int idleTicks = 0;
    idle->OnTimer = [&](TObject*) { ++idleTicks; };

    auto* clock = NewTimer(10, true);
    int clockTicks = 0;
    clock->SetOnTimer([&](TObject*) { ++clockTicks; });
    ASSERT_TRUE(PumpUntil([&] { return clockTicks >= 10; }));
    EXPECT_EQ(idleTicks, 0);
    EXPECT_FALSE(idle->Running());

    // Enabling the enabled timer starts the countdown that was held back for want of a handler.
    idle->SetEnabled(true);
    EXPECT_TRUE(idle->Running());
    EXPECT_TRUE(PumpUntil([&] { return idleTicks >= 2; }));
}

TEST_F(TimerTest, EnablingAnEnabledTimerDoesNotRestartTheCountdown) {
    // Enabled again far more often than its interval: a restarted countdown would never run out.
    auto* t = NewTimer(300, true);
    int ticks = 0;
    t->SetOnTimer([&](TObject*) { ++ticks; });
    EXPECT_TRUE(PumpUntil(
        [&] {
            t->SetEnabled(true);
            return ticks >= 2;
        },
        5000));
}

TEST_F(TimerTest, SameIntervalKeepsTheCountdownNewIntervalRestartsIt) {
    auto* t = NewTimer(300, true);
    int ticks = 0;
    t->SetOnTimer([&](TObject*) { ++ticks; });
    EXPECT_TRUE(PumpUntil(
        [&] {
            t->SetInterval(300);
            return ticks >= 1;
        },
        5000))
        << "setting the same interval restarted the countdown";

    // A new interval again and again, far more often than it runs out: no tick may come through.
    ticks = 0;
    auto* clock = NewTimer(20, true);
    int clockTicks = 0;
    clock->SetOnTimer([&](TObject*) { ++clockTicks; });
    bool flip = false;
    ASSERT_TRUE(PumpUntil([&] {
        flip = !flip;
        t->SetInterval(flip ? 301 : 300);
        return clockTicks >= 40;
    }));
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, TicksInsideAModalLoopThatItEnds) {
    auto* form = new TForm(Application, "TExtTimerModalForm");
    form->SetBounds(50, 50, 200, 120);
    auto* t = NewTimer(15, true);
    int ticks = 0;
    t->SetOnTimer([&](TObject*) {
        if (++ticks == 3) form->Close();
    });
    const TModalResult r = form->ShowModal();
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(form->InModal());
    delete form;
}

TEST_F(TimerTest, OtherTimersTickInsideAModalLoopOpenedByATick) {
    // The outer loop handles A's tick; A opens a modal form; B ticks inside that loop and closes it.
    auto* form = new TForm(Application, "TExtTimerModalForm");
    form->SetBounds(50, 50, 200, 120);
    auto* a = NewTimer(10, true);
    auto* b = NewTimer(15, false);
    int bTicks = 0;
    int aTicksInsideModal = 0;
    bool modalDone = false;
    TModalResult result = mrNone;
    b->SetOnTimer([&](TObject*) {
        if (++bTicks == 4) form->SetModalResult(mrOk);
    });
    a->SetOnTimer([&](TObject*) {
        if (form->InModal()) {
            ++aTicksInsideModal;
            return;
        }
        if (modalDone) return;
        b->SetEnabled(true);
        result = form->ShowModal();
        modalDone = true;
        a->SetEnabled(false);
    });
    ASSERT_TRUE(PumpUntil([&] { return modalDone; }));
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(bTicks, 4);
    // A itself went on ticking inside the loop that its own tick had opened.
    EXPECT_GT(aTicksInsideModal, 0);
    delete form;
}

TEST_F(TimerTest, HandlerMayFreeItsTimer) {
    auto* t = new TTimer(nullptr);
    t->SetInterval(10);
    bool freed = false;
    t->SetOnTimer([&](TObject* sender) {
        delete static_cast<TTimer*>(sender);
        freed = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return freed; }));
    // Nothing of the freed timer ticks any more; a clock shows that time has passed.
    auto* clock = NewTimer(10, true);
    int clockTicks = 0;
    clock->SetOnTimer([&](TObject*) { ++clockTicks; });
    EXPECT_TRUE(PumpUntil([&] { return clockTicks >= 5; }));
}

TEST_F(TimerTest, OwnerFreesItsTimers) {
    auto* owner = new TComponent(nullptr);
    auto* t = new TTimer(owner);
    t->SetInterval(10);
    int ticks = 0;
    t->SetOnTimer([&](TObject*) { ++ticks; });
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));
    delete owner;
    const int seen = ticks;
    auto* clock = NewTimer(10, true);
    int clockTicks = 0;
    clock->SetOnTimer([&](TObject*) { ++clockTicks; });
    ASSERT_TRUE(PumpUntil([&] { return clockTicks >= 5; }));
    EXPECT_EQ(ticks, seen);
}

// The timers of a thread share a window of that thread: a timer made on another thread ticks in that
// thread's message loop, and the first thread's timers go on meanwhile.
TEST_F(TimerTest, ATimerTicksOnTheThreadThatMadeIt) {
    auto* clock = NewTimer(10, true);
    int clockTicks = 0;
    clock->SetOnTimer([&](TObject*) { ++clockTicks; });
    ASSERT_TRUE(PumpUntil([&] { return clockTicks >= 1; }));

    DWORD madeOn = 0, tickedOn = 0;
    int ticks = 0;
    std::thread worker([&] {
        madeOn = GetCurrentThreadId();
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.SetOnTimer([&](TObject*) {
            ++ticks;
            tickedOn = GetCurrentThreadId();
        });
        const DWORD until = GetTickCount() + 5000;
        MSG msg;
        while (ticks < 3 && GetTickCount() < until) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    });
    worker.join();
    EXPECT_GE(ticks, 3) << "the worker's timer did not tick in the worker's loop";
    EXPECT_EQ(tickedOn, madeOn);
    const int before = clockTicks;
    EXPECT_TRUE(PumpUntil([&] { return clockTicks >= before + 3; })) << "this thread's timer stopped";
}

TEST_F(TimerTest, AnExceptionInTheHandlerGoesToTheApplication) {
    std::vector<std::string> seen;
    auto previous = Application->OnException;
    Application->OnException = [&](TObject*, const Exception& e) { seen.push_back(e.Message()); };
    auto* t = NewTimer(10, true);
    int ticks = 0;
    t->SetOnTimer([&](TObject*) {
        if (++ticks == 1) throw Exception("boom");
    });
    const bool ticked = PumpUntil([&] { return ticks >= 3; });
    Application->OnException = previous;
    EXPECT_TRUE(ticked) << "the timer goes on after the exception";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "boom");
}
