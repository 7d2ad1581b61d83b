// Path texts, the command line and the system's error messages.
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Each row gives one input path and the five results expected for it. The loop also requires that
// the folder and the name join back into the input, so for every row those two columns must
// concatenate to the path.
struct PathCase {
    const char* path;
    const char* folder;  // ExtractFilePath
    const char* name;    // ExtractFileName
    const char* ext;     // ExtractFileExt
    const char* dir;     // ExtractFileDir
    const char* drive;   // ExtractFileDrive
};

// The extension starts at the last dot after the last '\' or ':'. So "archive.tar.gz" gives ".gz",
// "C:\\Data.old\\readme" gives none because its dot lies in the folder, and ".bashrc" is all
// extension. The dir column is the folder without its final backslash, except after a drive, where
// "C:\\" and "E:\\" keep it. For a "\\\\server\\share" path the drive is the server and the share
// together.
const PathCase kPaths[] = {
    {"C:\\Data\\report.txt", "C:\\Data\\", "report.txt", ".txt", "C:\\Data", "C:"},
    {"C:\\Data\\archive.tar.gz", "C:\\Data\\", "archive.tar.gz", ".gz", "C:\\Data", "C:"},
    {"C:\\Data.old\\readme", "C:\\Data.old\\", "readme", "", "C:\\Data.old", "C:"},
    {"C:\\Data\\", "C:\\Data\\", "", "", "C:\\Data", "C:"},
    {"C:\\Data\\.bashrc", "C:\\Data\\", ".bashrc", ".bashrc", "C:\\Data", "C:"},
    {"C:\\Data\\name.", "C:\\Data\\", "name.", ".", "C:\\Data", "C:"},
    {"C:\\", "C:\\", "", "", "C:\\", "C:"},
    {"C:", "C:", "", "", "C:", "C:"},
    {"C:file.txt", "C:", "file.txt", ".txt", "C:", "C:"},
    {"E:\\top", "E:\\", "top", "", "E:\\", "E:"},
    {"file.txt", "", "file.txt", ".txt", "", ""},
    {"startup", "", "startup", "", "", ""},
    {"", "", "", "", "", ""},
    {"\\\\server\\share\\dir\\f.doc", "\\\\server\\share\\dir\\", "f.doc", ".doc", "\\\\server\\share\\dir",
     "\\\\server\\share"},
    {"\\\\server\\share", "\\\\server\\", "share", "", "\\\\server", "\\\\server\\share"},
    {"C:\\a\\\\b", "C:\\a\\\\", "b", "", "C:\\a\\\\", "C:"},  // a doubled backslash stays
    {"a/b.c\\d.e", "a/b.c\\", "d.e", ".e", "a/b.c", ""},      // only '\' and ':' end a folder
};

TEST(WinlibPaths, SplittingPaths) {
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
        EXPECT_EQ(ExtractFileDir(c.path), c.dir);
        EXPECT_EQ(ExtractFileDrive(c.path), c.drive);
        EXPECT_EQ(ExtractFilePath(c.path) + ExtractFileName(c.path), c.path);
    }
}

// The new extension replaces the text from the last dot of the file name, or is appended when the
// name has none. A dot in a folder ("x.y") is ignored. An empty new extension strips the old one,
// and a name that is all extension (".cfg") is replaced whole.
TEST(WinlibPaths, ChangeFileExt) {
    struct ExtCase {
        const char* path;
        const char* ext;
        const char* expected;
    };
    const ExtCase cases[] = {
        {"a.b.c", ".d", "a.b.d"},
        {"C:\\x.y\\z", ".txt", "C:\\x.y\\z.txt"},
        {"C:\\x\\report.txt", "", "C:\\x\\report"},
        {"report", ".bak", "report.bak"},
        {"C:\\x\\.cfg", ".ini", "C:\\x\\.ini"},
        {"", ".a", ".a"},
    };
    for (const ExtCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.expected);
    }
}

TEST(WinlibPaths, TrailingBackslash) {
    struct SlashCase {
        const char* path;
        const char* included;
        const char* excluded;
    };
    // Neither function treats a drive specially: "C:" gains a backslash, and "C:\\" loses one.
    // Only a single trailing backslash is removed, and an empty path becomes "\\".
    const SlashCase cases[] = {
        {"C:\\Data", "C:\\Data\\", "C:\\Data"},
        {"C:\\Data\\", "C:\\Data\\", "C:\\Data"},
        {"C:\\Data\\\\", "C:\\Data\\\\", "C:\\Data\\"},  // only one goes
        {"C:", "C:\\", "C:"},
        {"C:\\", "C:\\", "C:"},
        {"\\", "\\", ""},
        {"", "\\", ""},
    };
    for (const SlashCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IncludeTrailingBackslash(c.path), c.included);
        EXPECT_EQ(ExcludeTrailingBackslash(c.path), c.excluded);
    }
}

TEST(WinlibPaths, ExpandFileNameUsesTheCurrentFolder) {
    const std::string cwd = GetCurrentDir();
    ASSERT_FALSE(cwd.empty());
    // A relative name is put after the current folder with exactly one backslash between them.
    // ".." and "." in an absolute path are resolved, so "C:\\a\\..\\b\\.\\c.txt" gives
    // "C:\\b\\c.txt". An empty name stays empty instead of becoming the current folder.
    EXPECT_EQ(ExpandFileName("some file.txt"), IncludeTrailingBackslash(cwd) + "some file.txt");
    EXPECT_EQ(ExpandFileName("C:\\a\\..\\b\\.\\c.txt"), "C:\\b\\c.txt");
    EXPECT_EQ(ExpandFileName("C:\\Data"), "C:\\Data");
    EXPECT_EQ(ExpandFileName(""), "");
}

TEST(WinlibPaths, SysErrorMessage) {
    const std::string raw = SysErrorMessageRaw(ERROR_FILE_NOT_FOUND);
    const std::string trimmed = SysErrorMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(trimmed.empty());
    EXPECT_EQ(trimmed, TrimRight(raw));
    EXPECT_NE(trimmed.back(), '\n');
    EXPECT_NE(trimmed.back(), '\r');
    EXPECT_NE(trimmed.back(), ' ');
    EXPECT_EQ(raw.compare(0, trimmed.size(), trimmed), 0);
    EXPECT_NE(SysErrorMessage(ERROR_ACCESS_DENIED), trimmed);
    // A code the system has no text for.
    EXPECT_EQ(SysErrorMessage(0x2FFFFFFF), "");
    EXPECT_EQ(SysErrorMessageRaw(0x2FFFFFFF), "");
}

struct CommandLineCase {
    const char* line;
    std::vector<std::string> words;
};

// Quotes group blanks and are dropped, and a quoted part joins the unquoted text it touches. So
// "\"a b\"c" gives "a bc", and "a\"b c\"d" gives "ab cd". A pair of quotes yields an empty word,
// an unclosed quote runs to the end of the line, and blanks or tabs between words, or at either
// end, produce no words.
TEST(WinlibCommandLine, SplittingWords) {
    const CommandLineCase cases[] = {
        {"quorcopy.exe", {"quorcopy.exe"}},
        {"quorcopy.exe startup", {"quorcopy.exe", "startup"}},
        {"\"C:\\Program Files\\Vandle\\quorcopy.exe\" \"C:\\My Data\\f.txt\"",
         {"C:\\Program Files\\Vandle\\quorcopy.exe", "C:\\My Data\\f.txt"}},
        {"q.exe \"C:\\\" next", {"q.exe", "C:\\", "next"}},  // a backslash escapes nothing
        {"q.exe   a\t\tb  ", {"q.exe", "a", "b"}},
        {"   q.exe a", {"q.exe", "a"}},
        {"q.exe \"a b\"c d", {"q.exe", "a bc", "d"}},
        {"q.exe a\"b c\"d", {"q.exe", "ab cd"}},
        {"q.exe \"\"", {"q.exe", ""}},
        {"q.exe \"\" new_window", {"q.exe", "", "new_window"}},
        {"q.exe \"open end", {"q.exe", "open end"}},
        {"q.exe \xE9t\xE9", {"q.exe", "\xE9t\xE9"}},
        {"", {}},
        {"   ", {}},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.words);
    }
}

TEST(WinlibCommandLine, ParamStrOfThisProcess) {
    char module[MAX_PATH * 4];
    // The name is written without a terminating zero in the count, so n is the length used to
    // build the expected string.
    const DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
    ASSERT_GT(n, 0u);
    // Word 0 is the module path from the system, not the first word of the command line. Words 1
    // to ParamCount match SplitCommandLine of the process's own command line, and any index
    // outside that range, including -1, gives "".
    EXPECT_EQ(ParamStr(0), std::string(module, n));
    EXPECT_EQ(ApplicationExeName(), ParamStr(0));
    EXPECT_TRUE(SameText(ExtractFileExt(ParamStr(0)), ".exe"));

    const std::vector<std::string> words = SplitCommandLine(GetCommandLineA());
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(ParamCount(), static_cast<int>(words.size()) - 1);
    for (int i = 1; i <= ParamCount(); ++i) EXPECT_EQ(ParamStr(i), words[static_cast<size_t>(i)]);
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
    EXPECT_EQ(ParamStr(-1), "");
}

}  // namespace
