// TStringList in memory: editing, searching, sorting and the line rules of its text; and saved to a
// file, which a failed save leaves as it was.
#include "StringList.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Copies the lines in the list's own order, so comparisons see exactly what iteration yields.
std::vector<std::string> Lines(const TStringList& list) { return std::vector<std::string>(list.begin(), list.end()); }

// Only EStringListError is caught. Any other exception passes through, and no exception at all
// returns a text that matches no expected message.
template <typename F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const EStringListError& e) {
        return e.Message();
    }
    return "no EStringListError";
}

TEST(WinlibStringList, EditingAnUnsortedList) {
    TStringList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    EXPECT_EQ(list.Add("b"), 2);  // an unsorted list keeps duplicates
    list.Insert(0, "first");
    // Insert accepts an index equal to Count and appends there: 4 with four lines already present.
    list.Insert(4, "last");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"first", "b", "a", "b", "last"}));
    list.Delete(1);
    // After deleting index 1 the list is first, a, b, last. Exchanging 0 and 3 gives last, a, b,
    // first.
    list.Exchange(0, 3);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"last", "a", "b", "first"}));
    list.Put(1, "A");
    EXPECT_EQ(list[1], "A");
    EXPECT_EQ(list.Strings(2), "b");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Empty());
}

TEST(WinlibStringList, IndexErrors) {
    TStringList list;
    list.Add("x");
    EXPECT_EQ(ErrorOf([&] { list.Strings(1); }), "List index out of bounds (1)");
    EXPECT_EQ(ErrorOf([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(ErrorOf([&] { list.Insert(2, "y"); }), "List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { list.Exchange(0, 5); }), "List index out of bounds (5)");
    EXPECT_EQ(ErrorOf([&] { list.Objects(3); }), "List index out of bounds (3)");
    EXPECT_EQ(list.Count(), 1);
}

TEST(WinlibStringList, IndexOfIsExactAndIndexOfTextIgnoresCase) {
    TStringList list;
    list.Add("*.TXT");
    list.Add("*.txt");
    list.Add("Readme");
    // IndexOf compares exactly and returns the first match. IndexOfText ignores case, so "*.txt"
    // finds the earlier "*.TXT" at 0.
    EXPECT_EQ(list.IndexOf("*.txt"), 1);
    EXPECT_EQ(list.IndexOf("*.TXT"), 0);
    EXPECT_EQ(list.IndexOf("readme"), -1);
    EXPECT_EQ(list.IndexOf("*.tx"), -1);
    EXPECT_EQ(list.IndexOfText("readme"), 2);
    EXPECT_EQ(list.IndexOfText("*.txt"), 0);
    EXPECT_EQ(list.IndexOfText("missing"), -1);
    EXPECT_EQ(list.IndexOf(""), -1);
}

TEST(WinlibStringList, ObjectsTravelWithTheirLines) {
    int one = 1, two = 2, three = 3;
    TStringList list;
    list.AddObject("c", &three);
    list.AddObject("a", &one);
    list.AddObject("b", &two);
    EXPECT_EQ(list.Objects(0), &three);
    // The pointers move with their lines through Exchange, the sort done by SetSorted, and Delete.
    list.Exchange(0, 1);
    EXPECT_EQ(list.Objects(0), &one);
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.Objects(0), &one);
    EXPECT_EQ(list.Objects(1), &two);
    EXPECT_EQ(list.Objects(2), &three);
    list.Delete(0);
    EXPECT_EQ(list.Objects(0), &two);
    list.PutObject(0, nullptr);
    EXPECT_EQ(list.Objects(0), nullptr);
}

TEST(WinlibStringList, SortedListIgnoresCaseAndKeepsEqualLinesInOrder) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    // Tracing the inserts: "b" goes to 0. "A" goes before it at 0. "c" goes to 2. "a" equals "A"
    // without case, so it goes after it at 1. "B" goes after "b" at 3.
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("A"), 0);
    EXPECT_EQ(list.Add("c"), 2);
    EXPECT_EQ(list.Add("a"), 1);  // after the "A" that compares equal
    EXPECT_EQ(list.Add("B"), 3);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"A", "a", "b", "B", "c"}));
    int at = -1;
    EXPECT_TRUE(list.Find("C", at));
    EXPECT_EQ(at, 4);
    // On a miss, at is set to where the line would be inserted. "bb" follows "b" and "B" and comes
    // before "c", so the result is 4.
    EXPECT_FALSE(list.Find("bb", at));
    EXPECT_EQ(at, 4);  // where it would go
}

TEST(WinlibStringList, DuplicatesOnASortedList) {
    TStringList ignore;
    ignore.SetSorted(true);
    ignore.SetDuplicates(dupIgnore);
    ignore.Add("x");
    ignore.Add("y");
    // With dupIgnore the line is not added, and Add returns the index of the equal line already
    // there.
    EXPECT_EQ(ignore.Add("X"), 0);  // the index of the line that is there
    EXPECT_EQ(Lines(ignore), (std::vector<std::string>{"x", "y"}));

    TStringList error;
    error.SetSorted(true);
    error.SetDuplicates(dupError);
    error.Add("x");
    EXPECT_EQ(ErrorOf([&] { error.Add("x"); }), "String list does not allow duplicates");
    // The refused Add leaves the count unchanged.
    EXPECT_EQ(error.Count(), 1);

    TStringList caseSensitive;
    caseSensitive.SetCaseSensitive(true);
    caseSensitive.SetSorted(true);
    caseSensitive.SetDuplicates(dupError);
    caseSensitive.Add("x");
    // With case-sensitive comparison, "x" and "X" are different lines, so dupError lets both in.
    EXPECT_NO_THROW(caseSensitive.Add("X"));
    EXPECT_EQ(caseSensitive.Count(), 2);
}

TEST(WinlibStringList, SortedListRefusesPositionalEdits) {
    TStringList list;
    list.Add("b");
    list.Add("a");
    // Turning sorting on sorts the lines at once, so "b", "a" become "a", "b".
    list.SetSorted(true);
    EXPECT_EQ(ErrorOf([&] { list.Insert(0, "c"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(ErrorOf([&] { list.Exchange(0, 1); }), "Operation not allowed on sorted list");
    EXPECT_EQ(ErrorOf([&] { list.Put(0, "z"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b"}));
    // Turning sorting off allows positional edits again and keeps the current order.
    list.SetSorted(false);
    list.Insert(0, "c");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(WinlibStringList, SortUsesTheSystemsTextOrder) {
    TStringList list;
    for (const char* s : {"zeta", "Alpha", "beta", "10", "9", "", "Beta"}) list.Add(s);
    list.Sort();
    const std::vector<std::string> sorted = Lines(list);
    ASSERT_EQ(sorted.size(), 7u);
    // Only the order of neighbours is checked against AnsiCompareText, together with the two ends.
    // The empty line comes first and "zeta" comes last.
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(AnsiCompareText(sorted[i - 1], sorted[i]), 0) << sorted[i - 1] << " / " << sorted[i];
    EXPECT_EQ(sorted.front(), "");
    EXPECT_EQ(sorted.back(), "zeta");
}

struct TextCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// The line rules: CR LF, a lone CR or a lone LF ends a line; text after the last break is a line.
const TextCase kTexts[] = {
    {"CR LF", "a\r\nb\r\n", {"a", "b"}},
    {"lone CR and LF", "a\rb\nc", {"a", "b", "c"}},
    {"no final break", "first\r\nlast", {"first", "last"}},
    {"single line without break", "x", {"x"}},
    {"empty lines kept", "a\n\nb\r\n\r\nc\r\r", {"a", "", "b", "", "c", ""}},
    {"only a break", "\r\n", {""}},
    {"empty text", "", {}},
    {"CR before CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"LF before CR", "a\n\rb", {"a", "", "b"}},
    {"blanks are kept", "  a  \r\n\t", {"  a  ", "\t"}},
    {"8-bit text", "C:\\\xE9t\xE9\r\n", {"C:\\\xE9t\xE9"}},
};

TEST(WinlibStringList, SetTextSplitsByTheLineRules) {
    // SetText replaces the whole list: the "old" line must not survive any case. A CR followed by
    // LF is one break, while LF then CR is two, so "a\n\rb" yields an empty line between a and b.
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST(WinlibStringList, TextEndsEveryLineWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    // Every line ends with CR LF, the last one as well, and an empty list gives an empty text.
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    // Lines hold no break characters after SetText, so Text followed by SetText gives back the
    // same lines for every case.
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        TStringList once;
        once.SetText(c.text);
        TStringList twice;
        twice.SetText(once.Text());
        EXPECT_EQ(Lines(twice), c.lines);
    }
}

TEST(WinlibStringList, AddStringsAppendsInOrder) {
    TStringList a, b;
    a.Add("1");
    b.Add("2");
    b.Add("3");
    // AddStrings appends after the existing lines and keeps the source's order.
    a.AddStrings(b);
    EXPECT_EQ(Lines(a), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(WinlibStringList, SavingReplacesTheFileAndLeavesNothingBesideIt) {
    test_support::TempFolder folder("stringlist save");
    const std::string path = folder / "History.dat";
    ASSERT_TRUE(test_support::WriteBytes(path, "old 1\r\nold 2\r\nold 3\r\n"));
    TStringList list;
    list.Add("new");
    list.SaveToFile(path);
    EXPECT_EQ("new\r\n", test_support::ReadBytes(path));
    // Checks that the save leaves no other file in the folder.
    EXPECT_EQ(std::vector<std::string>{"History.dat"}, test_support::NamesIn(folder.Path()));

    // A file that cannot be replaced stays as it was, and nothing is left beside it.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    list.Add("more");
    // A read-only target makes the save raise EStreamError.
    EXPECT_THROW(list.SaveToFile(path), EStreamError);
    // The attribute is cleared so the old content can be read and the folder removed.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ("new\r\n", test_support::ReadBytes(path));
    EXPECT_EQ(std::vector<std::string>{"History.dat"}, test_support::NamesIn(folder.Path()));
}

// A write that fails half-way (the disk is full) loses nothing of the old file.
TEST(WinlibStringList, ASaveThatRunsOutOfRoomLeavesTheOldFileWhole) {
    test_support::TempFolder folder("stringlist full");
    const std::string mount = folder.Folder("small disk");
    const std::string host = test_support::HostName(mount);
    // A 1 MB file system is mounted inside the temp folder, and a marker file is made. If the
    // mount or the marker is missing from this side, the test is skipped rather than failed.
    if (!test_support::RunHost("mount -t tmpfs -o size=1m tmpfs " + test_support::Quoted(host) + " && touch " +
                               test_support::Quoted(host + "/mounted")) ||
        !test_support::Exists(mount + "\\mounted"))
        GTEST_SKIP() << "no small file system can be mounted here";
    // Its destructor unmounts the file system lazily when the scope ends, even after an assertion
    // returns early.
    struct Unmount {
        std::string host;
        ~Unmount() { test_support::RunHost("umount -l " + test_support::Quoted(host)); }
    } unmount{host};

    const std::string path = mount + "\\NameFilter.dat";
    // The old file takes about 300 KB. Twelve 100 KB lines add up to about 1.2 MB, which cannot
    // fit in the 1 MB file system.
    const std::string old = std::string(300 * 1024, 'o') + "\r\n";
    ASSERT_TRUE(test_support::WriteBytes(path, old));
    TStringList list;
    for (int i = 0; i < 12; ++i) list.Add(std::string(100 * 1024, static_cast<char>('a' + i)));  // 1.2 MB

    EXPECT_THROW(list.SaveToFile(path), EStreamError);
    EXPECT_TRUE(test_support::ReadBytes(path) == old) << "the old history is kept whole";
    // Only the old file and the marker remain, so no partial file is left beside them.
    EXPECT_EQ((std::vector<std::string>{"NameFilter.dat", "mounted"}), test_support::NamesIn(mount));
}

}  // namespace
