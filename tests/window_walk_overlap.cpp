// Sources and a destination that overlap on disk however they are spelt: a destination on a drive
// letter that stands for a folder inside a source (the walk would read back what it has just written
// into the tree it reads); sources that share files under two spellings; a file source whose
// destination is its own folder under a letter; sources given by their short names.
#include "window_walk_fixture.h"

#include "Walkutil.h"

#include <map>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

class WalkOverlap : public RunTest {};

// A letter mapped to src\sub: its root lies inside the source, though no parent of the root leads
// there. Copy would copy src into src\sub\src and read that back at once; Cut would move every file
// deeper at every turn.
TEST_F(WalkOverlap, ADestinationOnALetterThatStandsForAFolderInsideTheSourceIsRefused) {
    const std::string source = dir / "src";
    dir.File("src\\a.txt", "a");
    dir.File("src\\sub\\b.txt", "b");
    MappedDrive drive(dir / "src\\sub");
    ASSERT_NE(0, drive.Letter());
    ASSERT_TRUE(drive.Settle());
    const Snapshot before = TakeSnapshot(dir.Path());
    for (const std::string& destination : {drive.Drive() + "\\", drive.Drive() + "\\out", drive.Drive() + "/new/deep"}) {
        for (TOperation op : {opCopy, opCut}) {
            SCOPED_TRACE(destination + " " + OpName(op));
            MakeWindow();
            Boxes.clear();
            Prepare(op, {source}, destination);
            Begin();
            ASSERT_EQ(1u, Boxes.size()) << WalkLog();
            EXPECT_EQ(0u, Boxes[0].text.find("Destination folder \n" + destination +
                                             "\nis the child of source folder or same as it\n" + source + "\n"))
                << Boxes[0].text;
            EXPECT_EQ(before, TakeSnapshot(dir.Path()));
            EXPECT_EQ("", Log());
        }
    }
}

}  // namespace

namespace {

// Two sources that share files under two spellings (the list compares texts: another letter case is
// another entry). Cut treats every shared file once, however the copies overlap in flight: one copy
// at the destination, counted once, its source gone, and no failure for the second listing; Delete
// deletes it once and reports no failure either. The tree: top\Data\x.txt and top\Data\y.txt.
TEST_F(WalkOverlap, AFileInTwoSourcesIsTreatedOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> sources;  // below the test's folder
        // What a Cut leaves at the destination: each name with the file of top that it holds, or
        // "folder".
        std::map<std::string, std::string> cut;
        int treated;                       // files cut or deleted
    };
    const std::vector<Case> cases = {
        {"a folder, then a file in it", {"top\\Data", "top\\data\\x.txt"}, {{"Data", "folder"}, {"Data/x.txt", "Data/x.txt"}, {"Data/y.txt", "Data/y.txt"}}, 2},
        {"a file, then its folder", {"top\\data\\x.txt", "top\\Data"}, {{"x.txt", "Data/x.txt"}, {"Data", "folder"}, {"Data/y.txt", "Data/y.txt"}}, 2},
        {"a folder, then its parent", {"top\\Data", "TOP"}, {{"Data", "folder"}, {"Data/x.txt", "Data/x.txt"}, {"Data/y.txt", "Data/y.txt"}, {"TOP", "folder"}, {"TOP/Data", "folder"}},
         2},
        {"a file twice", {"top\\Data\\x.txt", "TOP\\DATA\\X.TXT"}, {{"x.txt", "Data/x.txt"}}, 1},
    };
    for (TOperation op : {opCut, opDelete}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(OpName(op)) + ": " + c.name);
            MakeWindow();
            dir.File("top\\Data\\x.txt", "x");
            dir.File("top\\Data\\y.txt", "y");
            const Snapshot tree = TakeSnapshot(dir / "top");
            Snapshot cut;
            for (const auto& entry : c.cut) cut[entry.first] = entry.second == "folder" ? "folder" : tree.at(entry.second);
            std::vector<std::string> sources;
            for (const std::string& s : c.sources) sources.push_back(dir / s);
            Prepare(op, sources, dir / "out");
            Begin();
            if (op == opCut) {
                EXPECT_EQ(cut, TakeSnapshot(dir / "out")) << WalkLog();
            }
            EXPECT_EQ(c.treated == 2, !Exists(dir / "top\\Data\\y.txt"));
            EXPECT_FALSE(Exists(dir / "top\\Data\\x.txt"));
            EXPECT_EQ(c.treated, LastReport().copied) << WalkLog();
            EXPECT_EQ(0, LastReport().errors) << WalkLog();
            RunHost("rm -rf " + Quoted(HostName(dir / "out")) + " " + Quoted(HostName(dir / "top")));
        }
    }
}

}  // namespace

namespace {

// A file given as a source, the destination its own folder under a drive letter that stands for it:
// whatever the answer would be, the file is copied beside itself as "Copy of" (Copy) or left (Cut),
// and nothing is asked.
TEST_F(WalkOverlap, AFileSourceOntoItselfThroughALetterIsCopiedBesideItOrLeft) {
    const std::string src = dir.File("folder\\x.txt", "precious");
    MappedDrive drive(dir / "folder");
    ASSERT_NE(0, drive.Letter());
    ASSERT_TRUE(drive.Settle());
    for (TOperation op : {opCopy, opCut}) {
        for (int answer : {AnswerOverwrite, AnswerUpdate, AnswerAutoRename}) {
            SCOPED_TRACE(std::string(OpName(op)) + " answer " + std::to_string(answer));
            MakeWindow();
            FileQuestions = 0;
            FileAnswer = [answer] { return static_cast<TModalResult>(answer); };
            Prepare(op, {src}, drive.Drive() + "\\");
            Begin();
            EXPECT_EQ(0, FileQuestions);
            EXPECT_EQ("precious", ReadBytes(src));
            if (op == opCopy) {
                EXPECT_EQ("precious", ReadBytes(dir / "folder\\Copy of x.txt")) << WalkLog();
                EXPECT_EQ(2u, NamesIn(dir / "folder").size()) << WalkLog();
            } else {
                EXPECT_EQ(std::vector<std::string>{"x.txt"}, NamesIn(dir / "folder")) << WalkLog();
                EXPECT_NE(std::string::npos, WalkLog().find("\r\nFile " + src + " needs not be cutted!")) << WalkLog();
            }
            EXPECT_EQ(0, LastReport().errors) << WalkLog();
            DeleteFileA((dir / "folder\\Copy of x.txt").c_str());
        }
    }
}

}  // namespace

namespace {

std::string ShortSpelling(const std::string& path) {
    char buffer[MAX_PATH];
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

// Sources given by their short names (as a command line may give them): Copy and Cut make them at the
// destination under their own names, not under the short ones.
TEST_F(WalkOverlap, SourcesGivenByShortNamesKeepTheirNames) {
    for (TOperation op : {opCopy, opCut}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        dir.File("A Long Folder Name\\inner file.txt", "inner");
        dir.File("a long file name.text", "top");
        const std::string folder = ShortSpelling(dir / "A Long Folder Name");
        const std::string file = ShortSpelling(dir / "a long file name.text");
        ASSERT_NE(dir / "A Long Folder Name", folder);
        ASSERT_NE(dir / "a long file name.text", file);
        Prepare(op, {folder, file}, dir / "out");
        Begin();
        const Snapshot moved = TakeSnapshot(dir / "out");
        EXPECT_EQ((std::vector<std::string>{"A Long Folder Name", "A Long Folder Name/inner file.txt",
                                            "a long file name.text"}),
                  [&] {
                      std::vector<std::string> names;
                      for (const auto& entry : moved) names.push_back(entry.first);
                      return names;
                  }())
            << WalkLog();
        EXPECT_EQ(0, LastReport().errors) << WalkLog();
        EXPECT_EQ(op == opCut, !Exists(dir / "a long file name.text"));
        RunHost("rm -rf " + Quoted(HostName(dir / "out")));
    }
}

}  // namespace
