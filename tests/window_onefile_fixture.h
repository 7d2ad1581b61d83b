// Fixture of the one-file operation tests: the real main window (MainWindowTest), a fresh folder of
// files for each test, the run state of a run that has just started, and the file-exists dialog
// answered by the test.
#pragma once

#include "window_fixture.h"

#include "Existsform.h"
#include "Folderexists.h"
#include "Stampname.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace onefile_test {

enum { opCopy = 0, opCut = 1, opTrash = 2, opDelete = 3, opCrush = 4 };

// A fresh folder under the temporary folder, removed with all it holds at the end of the test.
class TempFolder {
public:
    TempFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static unsigned counter = 0;
        path_ = std::string(base) + "onefile_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++counter);
        RemoveTree(path_);  // left by a run that was stopped (process ids come round again)
        EXPECT_TRUE(CreateDirectoryA(path_.c_str(), nullptr)) << path_;
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
    const std::string& Path() const { return path_; }

    static void RemoveTree(const std::string& folder)
    {
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = entry.cFileName;
                if (name == "." || name == "..") continue;
                const std::string full = folder + "\\" + name;
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(full);
                else
                    DeleteFileA(full.c_str());
            } while (FindNextFileA(search, &entry));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    CloseHandle(file);
}

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

inline bool IsFile(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Sets a file's last-write time to a local date and time (whole even seconds compare exactly).
inline void SetLocalModTime(const std::string& path, int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
    FILETIME localTime, utc;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
    CloseHandle(file);
}

// A handle held on a file for the length of a scope, with the sharing it allows others.
class HeldOpen {
public:
    HeldOpen(const std::string& path, DWORD access, DWORD share)
        : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
    }
    ~HeldOpen()
    {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    HANDLE handle_;
};

// What the file-exists dialog showed when it was asked.
struct AskedFileQuestion {
    std::string fileLabel;
    std::string compInfo;
    std::string progressLabel;  // the main window's line above the file bar at that moment
};

// The run's counters as one value, for one comparison with a readable failure.
struct Counters {
    int64_t done, errors, copied;
    bool operator==(const Counters& o) const { return done == o.done && errors == o.errors && copied == o.copied; }
};

inline std::ostream& operator<<(std::ostream& os, const Counters& c)
{
    return os << "{done " << c.done << ", errors " << c.errors << ", copied " << c.copied << "}";
}

class OneFileTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_NE(FileExistsForm, nullptr);
        ASSERT_NE(FolderExistsForm, nullptr);
        CrushWriteHook = nullptr;
        // A run that has just started.
        Win->FAbort = false;
        Win->FPaused = false;
        Win->FDoneFiles = 0;
        Win->FErrorFiles = 0;
        Win->FCopiedBytes = 0;
        Win->FStartTick = timeGetTime();
        Win->FDestPath = Dir.Path();
        Win->Memo1->Clear();
    }
    void TearDown() override
    {
        CrushWriteHook = nullptr;
        MainWindowTest::TearDown();
    }

    // The file-exists dialog answers `code`; what it was shown is kept in Asked.
    void AnswerFileDialog(int code)
    {
        TCustomForm::ShowModalHook = [this, code](TCustomForm* form) {
            EXPECT_EQ(form, FileExistsForm);
            Asked.push_back({FileExistsForm->FileLabel->Caption(), FileExistsForm->CompInfoLabel->Caption(),
                             Win->FileProgressLabel->Caption()});
            return code;
        };
    }

    std::string Log() const { return Win->Memo1->Caption(); }
    // The text of the log after `entry` was added to an empty log as one line.
    static std::string LoggedAlone(const std::string& entry) { return entry + "\r\n"; }

    Counters Count() const { return {Win->FDoneFiles, Win->FErrorFiles, Win->FCopiedBytes}; }

    TempFolder Dir;
    std::vector<AskedFileQuestion> Asked;
};

}  // namespace onefile_test
