// Entry point of every test executable, with a watchdog: a test case that runs longer than its bound
// (QUORCOPY_TEST_CASE_TIMEOUT seconds, 120 unless set; 0 switches the watchdog off) names itself on
// both output streams and ends the executable with exit code 3, instead of waiting for CTest's limit
// of the whole group.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(DWORD boundMs) : boundMs_(boundMs) {
        InitializeCriticalSection(&lock_);
        wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &Watchdog::Watch, this, 0, nullptr);
    }

    void OnTestStart(const testing::TestInfo& test) override {
        EnterCriticalSection(&lock_);
        running_ = std::string(test.test_suite_name()) + "." + test.name();
        startedAt_ = GetTickCount64();
        LeaveCriticalSection(&lock_);
        SetEvent(wake_);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        EnterCriticalSection(&lock_);
        running_.clear();
        LeaveCriticalSection(&lock_);
    }

private:
    static DWORD WINAPI Watch(void* param) {
        static_cast<Watchdog*>(param)->Run();
        return 0;
    }

    void Run() {
        for (;;) {
            WaitForSingleObject(wake_, 1000);
            EnterCriticalSection(&lock_);
            const bool overdue = !running_.empty() && GetTickCount64() - startedAt_ > boundMs_;
            const std::string name = running_;
            LeaveCriticalSection(&lock_);
            if (!overdue) continue;
            // The main thread may be stuck anywhere (a modal loop, a wait on another process): end the
            // process from here, without running anything of its shutdown.
            for (FILE* stream : {stdout, stderr}) {
                std::fprintf(stream, "\n[ WATCHDOG ] %s still runs after %lu s: stopped\n", name.c_str(),
                             static_cast<unsigned long>(boundMs_ / 1000));
                std::fflush(stream);
            }
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }

    const DWORD boundMs_;
    CRITICAL_SECTION lock_;
    HANDLE wake_ = nullptr;
    HANDLE thread_ = nullptr;
    std::string running_;
    ULONGLONG startedAt_ = 0;
};

DWORD WatchdogBoundMs() {
    const char* setting = std::getenv("QUORCOPY_TEST_CASE_TIMEOUT");
    const unsigned long seconds = setting && *setting ? std::strtoul(setting, nullptr, 10) : 120;
    return static_cast<DWORD>(seconds * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (const DWORD boundMs = WatchdogBoundMs())
        testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(boundMs));
    return RUN_ALL_TESTS();
}
