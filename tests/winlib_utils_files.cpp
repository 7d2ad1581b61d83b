// File routines and TStringList's files, in a folder of their own under the temporary folder.
#include "StringList.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace test_support;

// A fresh, empty folder for each test, removed afterwards.
class WinlibFiles : public testing::Test {
protected:
    // The test stops at once if TempFolder produced no path.
    void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }
    void TearDown() override {
        // Remove is expected to succeed even when a test has left a read-only file behind, as the
        // first test does.
        EXPECT_TRUE(folder_.Remove());
        EXPECT_FALSE(DirectoryExists(folder_.Path()));
    }
    // Joins a name onto the test folder with TempFolder's / operator.
    std::string Path(const std::string& name) const { return folder_ / name; }

    TempFolder folder_{"winlib_files"};
};

TEST_F(WinlibFiles, FileExistsAndDirectoryExistsTellFilesFromFolders) {
    ASSERT_TRUE(WriteBytes(Path("f.txt"), "x"));
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(Path("dotted.dir").c_str(), nullptr));
    EXPECT_TRUE(FileExists(Path("f.txt")));
    EXPECT_FALSE(DirectoryExists(Path("f.txt")));
    EXPECT_FALSE(FileExists(Path("sub")));
    EXPECT_TRUE(DirectoryExists(Path("sub")));
    // A trailing backslash is still accepted as a folder.
    EXPECT_TRUE(DirectoryExists(Path("sub\\")));
    // A dot in a folder's name does not make it a file. The two checks follow the entry's kind,
    // not its name.
    EXPECT_FALSE(FileExists(Path("dotted.dir")));
    EXPECT_TRUE(DirectoryExists(Path("dotted.dir")));
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_FALSE(DirectoryExists(Path("missing")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(DirectoryExists(""));
    // A read-only file is still a file.
    ASSERT_TRUE(SetFileAttributesA(Path("f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(FileExists(Path("f.txt")));
}

TEST_F(WinlibFiles, ForceDirectoriesCreatesTheMissingFolders) {
    // Every missing level, a, then b, then c, is created in turn.
    EXPECT_TRUE(ForceDirectories(Path("a\\b\\c")));
    EXPECT_TRUE(DirectoryExists(Path("a")));
    EXPECT_TRUE(DirectoryExists(Path("a\\b")));
    EXPECT_TRUE(DirectoryExists(Path("a\\b\\c")));
    EXPECT_TRUE(ForceDirectories(Path("a\\b\\c")));      // already there
    EXPECT_TRUE(ForceDirectories(Path("a\\x y\\z\\")));  // with a trailing backslash
    EXPECT_TRUE(DirectoryExists(Path("a\\x y\\z")));
    // An empty path reports failure instead of creating anything.
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(WinlibFiles, ForceDirectoriesFailsWhereAFileStands) {
    ASSERT_TRUE(WriteBytes(Path("blocker"), "data"));
    // A file at the target, or standing where a parent folder should be, makes ForceDirectories
    // report failure.
    EXPECT_FALSE(ForceDirectories(Path("blocker")));
    EXPECT_FALSE(ForceDirectories(Path("blocker\\sub")));
    EXPECT_EQ(ReadBytes(Path("blocker")), "data");  // left as it was
}

TEST_F(WinlibFiles, CreateDirAndRemoveDir) {
    EXPECT_TRUE(CreateDir(Path("d")));
    EXPECT_FALSE(CreateDir(Path("d")));
    // CreateDir makes one level only. It fails when the folder exists or its parent is missing.
    EXPECT_FALSE(CreateDir(Path("no\\parent")));
    EXPECT_TRUE(RemoveDir(Path("d")));
    EXPECT_FALSE(DirectoryExists(Path("d")));
}

// Raw file bytes paired with the lines LoadFromFile should produce from them.
struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// CR LF, a lone LF and a lone CR each end a line, and a final break is optional. In "a\r\n\r\n\nb"
// the two CR LF pairs and the lone LF give "a", "" and "", then "b". An empty file gives no lines,
// and bytes above 127 pass through unchanged.
const FileCase kFiles[] = {
    {"CR LF", "*.txt\r\n*.doc\r\n", {"*.txt", "*.doc"}},
    {"lone LF", "C:\\a\nC:\\b\n", {"C:\\a", "C:\\b"}},
    {"lone CR", "C:\\a\rC:\\b\r", {"C:\\a", "C:\\b"}},
    {"mixed", "1\r\n2\n3\r4", {"1", "2", "3", "4"}},
    {"no final break", "*.*\r\nlast", {"*.*", "last"}},
    {"empty lines kept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
    {"empty file", "", {}},
    {"duplicates kept", "x\r\nx\r\n", {"x", "x"}},
    {"8-bit text", "D:\\\xC4pfel\r\n", {"D:\\\xC4pfel"}},
};

TEST_F(WinlibFiles, LoadFromFileFollowsTheLineRules) {
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(Path("list.dat"), c.bytes));
        TStringList list;
        // The earlier entry shows that loading replaces the list's contents rather than adding to
        // them.
        list.Add("replaced");
        list.LoadFromFile(Path("list.dat"));
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), c.lines);
    }
}

TEST_F(WinlibFiles, SaveToFileEndsEveryLineWithCrLf) {
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(Path("in.dat"), c.bytes));
        TStringList list;
        list.LoadFromFile(Path("in.dat"));
        list.SaveToFile(Path("out.dat"));
        std::string expected;
        // Every line gains CR LF, so a last line without a break gets one, and an empty list
        // writes zero bytes.
        for (const std::string& line : c.lines) expected += line + "\r\n";
        EXPECT_EQ(ReadBytes(Path("out.dat")), expected);
    }
}

TEST_F(WinlibFiles, SaveToFileReplacesALongerFile) {
    ASSERT_TRUE(WriteBytes(Path("h.dat"), std::string(1000, 'x')));
    TStringList list;
    list.Add("short");
    list.SaveToFile(Path("h.dat"));
    // The old 1000 bytes are gone, so saving truncates the file.
    EXPECT_EQ(ReadBytes(Path("h.dat")), "short\r\n");
}

TEST_F(WinlibFiles, ManyLinesRoundTrip) {
    TStringList list;
    for (int i = 0; i < 200; ++i) list.Add(Fmt("C:\\folder %d\\sub", i));
    list.SaveToFile(Path("HistoryPath.dat"));
    TStringList back;
    back.LoadFromFile(Path("HistoryPath.dat"));
    ASSERT_EQ(back.Count(), 200);
    EXPECT_EQ(back[0], "C:\\folder 0\\sub");
    EXPECT_EQ(back[199], "C:\\folder 199\\sub");
    EXPECT_EQ(back.Text(), list.Text());
}

TEST_F(WinlibFiles, LoadWhileAnotherHandleWritesIsAllowed) {
    ASSERT_TRUE(WriteBytes(Path("shared.dat"), "a\r\nb\r\n"));
    // This handle writes and lets others read and write. LoadFromFile must therefore open the file
    // with write sharing, or the load would fail.
    HANDLE writer = CreateFileA(Path("shared.dat").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    TStringList list;
    EXPECT_NO_THROW(list.LoadFromFile(Path("shared.dat")));
    EXPECT_EQ(list.Count(), 2);
    CloseHandle(writer);
}

TEST_F(WinlibFiles, LoadFromFileThatCannotBeOpened) {
    const std::string path = Path("NameFilter.dat");
    ASSERT_TRUE(WriteBytes(path, "*.txt\r\n"));
    // Share mode 0 denies any other open, so LoadFromFile has to throw EFOpenError.
    HANDLE exclusive = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    TStringList list;
    list.Add("kept");
    try {
        list.LoadFromFile(path);
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path);
    }
    CloseHandle(exclusive);
    // The failed load must not have cleared the list.
    EXPECT_EQ(list.Count(), 1);  // a failed load leaves the list alone
    EXPECT_EQ(ReadBytes(path), "*.txt\r\n");

    // A missing file and a folder cannot be opened either.
    EXPECT_THROW(list.LoadFromFile(Path("missing.dat")), EFOpenError);
    ASSERT_TRUE(CreateDirectoryA(Path("folder.dat").c_str(), nullptr));
    EXPECT_THROW(list.LoadFromFile(Path("folder.dat")), EFOpenError);
}

TEST_F(WinlibFiles, SaveToFileThatCannotBeCreated) {
    TStringList list;
    list.Add("entry");
    const std::string inMissingFolder = Path("no such folder\\HistoryPath.dat");
    try {
        // SaveToFile does not create missing folders. It throws EFCreateError, and the folder is
        // still absent afterwards.
        list.SaveToFile(inMissingFolder);
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + inMissingFolder);
    }
    EXPECT_FALSE(DirectoryExists(Path("no such folder")));

    // A file held open without sharing keeps its content.
    const std::string locked = Path("locked.dat");
    ASSERT_TRUE(WriteBytes(locked, "old\r\n"));
    HANDLE exclusive = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    // The unshared handle makes creation fail before anything is written, so the old content
    // survives.
    EXPECT_THROW(list.SaveToFile(locked), EFCreateError);
    CloseHandle(exclusive);
    EXPECT_EQ(ReadBytes(locked), "old\r\n");

    ASSERT_TRUE(CreateDirectoryA(Path("folder.dat").c_str(), nullptr));
    // A folder cannot be replaced by a file. It is still there after the failed save.
    EXPECT_THROW(list.SaveToFile(Path("folder.dat")), EFCreateError);
    EXPECT_TRUE(DirectoryExists(Path("folder.dat")));
}

}  // namespace
