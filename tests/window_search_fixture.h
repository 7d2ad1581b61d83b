// Fixture of the search and filter tests: the main window, a folder of the test's own with files of
// chosen sizes and times, folder links made on the host's side, a hook that runs an action inside the
// next message pump (where the search lets the window's handlers run), and a stand-in for the
// destination tree that records the select requests it gets.
#pragma once

#include "window_fixture.h"

#include "Scanutil.h"
#include "Walkutil.h"

#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace search_test {

// A local time as the file system's UTC time, through the system's conversion with the current
// offset (the reverse of what the program applies to directory entries).
inline FILETIME LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return test_support::LocalToFileTime(test_support::LocalTime(year, month, day, hour, minute, second, ms));
}

// The text the lists of times show for a local time, written out here field by field.
inline std::string EntryText(int year, int month, int day, int hour, int minute, int second) {
    const std::string sep = FormatSettings().TimeSeparator;
    return Fmt("%04d-%02d-%02d %02d", year, month, day, hour) + sep + Fmt("%02d", minute) + sep + Fmt("%02d", second);
}

// Runs an action inside the next message pump of the thread, once.
class InNextPump {
public:
    explicit InNextPump(std::function<void()> action) : action_(std::move(action)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SearchTestPumpHook";
        RegisterClassA(&wc);  // fails harmlessly when already registered
        window_ = CreateWindowA("SearchTestPumpHook", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        PostMessageA(window_, WM_APP, 0, 0);
    }
    ~InNextPump() { DestroyWindow(window_); }
    InNextPump(const InNextPump&) = delete;
    InNextPump& operator=(const InNextPump&) = delete;

    bool Ran() const { return ran_; }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<InNextPump*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && msg == WM_APP && !self->ran_) {
            self->ran_ = true;
            self->action_();
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    }
    std::function<void()> action_;
    HWND window_ = nullptr;
    bool ran_ = false;
};

// A window that takes the destination tree's place and records the paths it is asked to select.
class FakeDestinationTree {
public:
    FakeDestinationTree() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SearchTestDestinationTree";
        RegisterClassA(&wc);
        window_ =
            CreateWindowA("SearchTestDestinationTree", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        saved_ = DestBrowseDialog;
        DestBrowseDialog = window_;
    }
    ~FakeDestinationTree() {
        DestBrowseDialog = saved_;
        DestroyWindow(window_);
    }
    FakeDestinationTree(const FakeDestinationTree&) = delete;
    FakeDestinationTree& operator=(const FakeDestinationTree&) = delete;

    std::vector<std::string> requests;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<FakeDestinationTree*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && msg == BFFM_SETSELECTIONA && wp == TRUE)
            self->requests.push_back(reinterpret_cast<const char*>(lp));
        return DefWindowProcA(h, msg, wp, lp);
    }
    HWND window_ = nullptr;
    HWND saved_ = nullptr;
};

}  // namespace search_test

class SearchTest : public MainWindowTest {
protected:
    std::string Path(const std::string& part) const { return folder_.Path() + "\\" + part; }

    std::string Folder(const std::string& part) const {
        const std::string path = Path(part);
        EXPECT_TRUE(ForceDirectories(path)) << path;
        return path;
    }

    // A file of `size` bytes (a sparse one from 1 MiB up), written at the given UTC time.
    std::string File(const std::string& part, int64_t size, const FILETIME& written) const {
        const std::string path = Path(part);
        if (size < 1024 * 1024)
            test_support::WriteBytes(path, std::string(static_cast<size_t>(size), 'x'));
        else
            test_support::MakeSparseFile(path, size);
        test_support::SetWriteTime(path, written);
        return path;
    }

    std::string File(const std::string& part, int64_t size = 1) const {
        return File(part, size, search_test::LocalTimeToFileTime(2015, 6, 7, 8, 9, 10));
    }

    // A folder link made on the host's side (the system's own call makes none here).
    bool FolderLink(const std::string& part, const std::string& target) const {
        const std::string link = Path(part);
        const bool made = test_support::MakeLink(link, target);
        if (made) links_.push_back(link);
        return made;
    }

    // The links go through the program's own removal of a folder link, each as a link, before the folder goes.
    void TearDown() override {
        for (auto it = links_.rbegin(); it != links_.rend(); ++it) EXPECT_TRUE(RemoveFolderLink(*it)) << *it;
        links_.clear();
        MainWindowTest::TearDown();
    }

    void Search() { Win->SearchTimerTimer(Win->SearchTimer); }

    // The entries of a list, in the list's order.
    static std::vector<std::string> Entries(TComboBox* box) { return box->Items(); }
    static std::vector<std::string> Entries(TListBox* box) { return box->Items(); }

    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    // The time entries a search added: all but the two open ends that every search starts with.
    std::vector<std::string> FileTimeEntries() const {
        std::vector<std::string> entries = Win->cbTL1->Items();
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const std::string& e) {
                                         return e == TimeEntryText(0) || e.compare(0, 2, "21") == 0 ||
                                                e.compare(0, 2, "22") == 0;
                                     }),
                      entries.end());
        return Sorted(entries);
    }

    bool SearchIdle() const { return !Win->StopSearch->Enabled() && !Win->SearchTimer->Enabled(); }

    test_support::TempFolder folder_{"search test"};

private:
    mutable std::vector<std::string> links_;
};
