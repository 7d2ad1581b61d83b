// End-to-end: the built quorcopy.exe killed in the middle of copying a large file leaves nothing
// under the file's final name (a later Update would take a truncated file for a newer copy).
#include "Controls.h"
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e;
using namespace test_support;

class KilledCopy : public NoInstanceAround {};

// Writes a file of `mebibytes` MiB of varied bytes; false on failure.
bool WriteLargeFile(const std::string& path, int mebibytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string chunk(1024 * 1024, '\0');
    bool ok = true;
    for (int m = 0; m < mebibytes && ok; ++m) {
        for (size_t i = 0; i < chunk.size(); i += 4096) chunk[i] = static_cast<char>(m + i / 4096);
        DWORD written = 0;
        ok = WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr) && written == chunk.size();
    }
    CloseHandle(file);
    return ok;
}

TEST_F(KilledCopy, LeavesNoPartialFileUnderTheFinalName)
{
    TempFolder programFolder("e2e program");
    const std::string exe = programFolder.CopyIn(QuorCopyExe());
    ASSERT_FALSE(exe.empty());
    TempFolder work("e2e kill");
    const std::string src = work.Folder("tree");
    const std::string out = work.Path() + "\\out";
    ASSERT_TRUE(WriteLargeFile(src + "\\big.bin", 768));
    const std::string final = out + "\\tree\\big.bin";

    std::string error;
    Process program = Process::Start(exe, "\"" + src + "\"", error);
    ASSERT_TRUE(program) << error;
    HWND window = WaitForTopLevelWindow(kMainWindowClass, program.Id(), kStartTimeoutMs);
    ASSERT_NE(nullptr, window);
    WaitForInputIdle(program.Handle(), kStartTimeoutMs);
    HWND copy = FindWindowByComponentName(window, "rbCopy");
    HWND path = FindWindowByComponentName(window, "cbPath");
    HWND begin = FindWindowByComponentName(window, "bbBegin");
    ASSERT_TRUE(copy && path && begin);
    SendMessageA(copy, BM_CLICK, 0, 0);
    // The window fills in the destination itself once it has settled; the typed one must win.
    const std::wstring wide(out.begin(), out.end());
    ASSERT_TRUE(WaitUntil([&] {
        SendMessageW(path, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        SendMessageW(GetParent(path), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(path), CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(path));
        wchar_t text[MAX_PATH] = {};
        SendMessageW(path, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text));
        return wide == text;
    }, kStartTimeoutMs, 200));
    PostMessageA(begin, BM_CLICK, 0, 0);

    // Killed as soon as the copy has begun to write.
    ASSERT_TRUE(WaitUntil([&] {
        WIN32_FIND_DATAA entry;
        HANDLE found = FindFirstFileA((out + "\\tree\\*.*").c_str(), &entry);
        if (found == INVALID_HANDLE_VALUE) return false;
        bool any = false;
        do any = any || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        while (!any && FindNextFileA(found, &entry));
        FindClose(found);
        return any;
    }, kStartTimeoutMs, 1)) << "the copy never started";
    program.Terminate();
    ASSERT_FALSE(program.Running());

    // What the ended process held open is let go by the system a moment after its end.
    EXPECT_TRUE(WaitUntil([&] { return !Exists(final); }, 5000)) << "a partial file stays under " << final;
    WIN32_FIND_DATAA entry;
    HANDLE found = FindFirstFileA((out + "\\tree\\*").c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            EXPECT_TRUE(name == "." || name == "..") << "left in the destination: " << name;
        } while (FindNextFileA(found, &entry));
        FindClose(found);
    }
}

}  // namespace
