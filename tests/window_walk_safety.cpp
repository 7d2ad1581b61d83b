// The walk never acts on what the user did not choose. Each case takes a snapshot of everything that
// lies outside the sources, runs a whole operation, and proves that snapshot byte-identical after:
// folder and file links to an outside folder, a link back into its own parent, names the code page
// holds only as look-alikes, a destination inside a source spelt in another letter case or any other
// way the system reads, and a tree deeper than the 8-bit calls can reach.
#include "window_walk_fixture.h"

#include "Walkutil.h"

#include <functional>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

const std::wstring kOmega = L"\x03A9.txt";  // lists as the look-alike "O.txt" in code page 1252

class WalkSafety : public RunTest {
protected:
    // outside\: x.txt, deep\y.txt, empty\; src\: own.txt, sub\s.txt and three links to outside.
    void MakeLinkedTree() {
        dir.File("outside\\x.txt", "outside x");
        dir.File("outside\\deep\\y.txt", "outside y");
        dir.Folder("outside\\empty");
        dir.File("src\\own.txt", "own");
        dir.File("src\\sub\\s.txt", "sub s");
        ASSERT_TRUE(MakeLink(dir / "src\\folder link", dir / "outside"));
        ASSERT_TRUE(MakeLink(dir / "src\\sub\\empty link", dir / "outside\\empty"));
        ASSERT_TRUE(MakeLink(dir / "src\\file link.txt", dir / "outside\\x.txt"));
    }
    std::string Outside() const { return dir / "outside"; }
};

TEST_F(WalkSafety, LinksLeadNoOperationOutOfTheSources) {
    for (TOperation op : {opCopy, opCut, opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        MakeLinkedTree();
        const Snapshot outside = TakeSnapshot(Outside());
        Prepare(op, {dir / "src"}, dir / "out");
        Begin();
        EXPECT_EQ(outside, TakeSnapshot(Outside()));
        EXPECT_TRUE(Idle());

        const std::string fileLink = dir / "src\\file link.txt";
        if (op == opCopy || op == opCut) {
            // What the links lead to is copied as it reads.
            EXPECT_EQ("outside x", ReadBytes(dir / "out\\src\\folder link\\x.txt"));
            EXPECT_EQ("outside y", ReadBytes(dir / "out\\src\\folder link\\deep\\y.txt"));
            EXPECT_EQ("outside x", ReadBytes(dir / "out\\src\\file link.txt"));
            EXPECT_TRUE(IsFolder(dir / "out\\src\\sub\\empty link"));
        }
        if (op == opCopy) {
            EXPECT_EQ(0, LastReport().errors);
            EXPECT_TRUE(Exists(dir / "src\\folder link"));
        } else {
            // The folder links went as links; the file link stays, logged and counted.
            EXPECT_FALSE(Exists(dir / "src\\folder link"));
            EXPECT_FALSE(Exists(dir / "src\\sub\\empty link"));
            EXPECT_TRUE(Exists(fileLink));
            EXPECT_FALSE(Exists(dir / "src\\own.txt"));
            EXPECT_EQ(1, LastReport().errors);
            const std::string said = op == opCut ? ", so it is copied but not deleted!" : ", so it is left untouched!";
            EXPECT_NE(std::string::npos, WalkLog().find("\r\nFile " + fileLink + " is a link to ")) << WalkLog();
            EXPECT_NE(std::string::npos, WalkLog().find(said)) << WalkLog();
        }
        RunHost("rm -rf " + Quoted(HostName(dir / "src")) + " " + Quoted(HostName(dir / "out")));
    }
}

TEST_F(WalkSafety, LinksGivenAsSourcesAreTakenAsLinks) {
    for (TOperation op : {opCopy, opCut, opDelete}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        dir.File("outside\\x.txt", "outside x");
        dir.File("outside\\deep\\y.txt", "outside y");
        ASSERT_TRUE(MakeLink(dir / "folder link", Outside()));
        ASSERT_TRUE(MakeLink(dir / "file link.txt", dir / "outside\\x.txt"));
        // A plain file named by its short name is no link.
        const std::string plain = dir.File("a plain file with a long name.txt", "plain");
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(plain.c_str(), &found);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        FindClose(find);
        const std::string byShortName = found.cAlternateFileName[0] ? dir / found.cAlternateFileName : plain;
        const Snapshot outside = TakeSnapshot(Outside());

        Prepare(op, {dir / "folder link", dir / "file link.txt", byShortName}, dir / "out");
        Begin();
        EXPECT_EQ(outside, TakeSnapshot(Outside()));
        if (op == opCopy) {
            EXPECT_EQ("outside y", ReadBytes(dir / "out\\folder link\\deep\\y.txt"));
            EXPECT_EQ("outside x", ReadBytes(dir / "out\\file link.txt"));
            EXPECT_TRUE(Exists(dir / "folder link"));
        } else {
            EXPECT_FALSE(Exists(dir / "folder link")) << "the link itself goes";
            EXPECT_TRUE(Exists(dir / "file link.txt"));
            EXPECT_FALSE(Exists(plain));
            EXPECT_EQ(1, LastReport().errors);
        }
        RunHost("rm -rf " + Quoted(HostName(dir.Path())) + "/*");
    }
}

TEST_F(WalkSafety, ReplaceDeletesNothingBeyondTheLinksOfTheOldFolder) {
    dir.File("outside\\x.txt", "outside x");
    dir.File("outside\\deep\\y.txt", "outside y");
    dir.File("src\\sub\\new.txt", "new");
    dir.File("out\\src\\sub\\old.txt", "old");
    ASSERT_TRUE(MakeLink(dir / "out\\src\\sub\\folder link", Outside()));
    ASSERT_TRUE(MakeLink(dir / "out\\src\\sub\\file link.txt", dir / "outside\\x.txt"));
    const Snapshot outside = TakeSnapshot(Outside());
    Prepare(opCopy, {dir / "src"}, dir / "out");
    FolderAnswer = [] { return AnswerReplace; };
    Begin();
    EXPECT_EQ(outside, TakeSnapshot(Outside()));
    EXPECT_EQ("new", ReadBytes(dir / "out\\src\\sub\\new.txt"));
    // The old folder, moved aside for the new one, cannot be emptied: it stays there, and says so.
    std::string old;
    for (const auto& entry : TakeSnapshot(dir / "out\\src"))
        if (entry.first.rfind("sub_Old_Saved_At_", 0) == 0 && entry.first.find('/') == std::string::npos)
            old = dir / ("out\\src\\" + entry.first);
    ASSERT_FALSE(old.empty());
    EXPECT_NE(std::string::npos, WalkLog().find("\r\nFile " + old + "\\file link.txt is a link to "));
    EXPECT_NE(std::string::npos, WalkLog().find("\r\nFailed to delete folder " + old +
                                                ", which holds the former contents of " + dir / "out\\src\\sub" + "!"));
    EXPECT_EQ(1, LastReport().errors);
}

TEST_F(WalkSafety, AnOverwriteNeverWritesThroughALinkAtTheDestination) {
    dir.File("outside\\x.txt", "outside x");
    dir.File("src\\x.txt", "source x");
    dir.Folder("out\\src");
    ASSERT_TRUE(MakeLink(dir / "out\\src\\x.txt", dir / "outside\\x.txt"));
    const Snapshot outside = TakeSnapshot(Outside());
    Prepare(opCopy, {dir / "src"}, dir / "out");
    FileAnswer = [] { return AnswerOverwrite; };
    Begin();
    EXPECT_EQ(outside, TakeSnapshot(Outside()));
    EXPECT_EQ(1, LastReport().errors);
}

TEST_F(WalkSafety, ACopyOfALinkToItsOwnParentEnds) {
    dir.File("src\\a.txt", "a");
    dir.File("src\\sub\\b.txt", "b");
    dir.Folder("out");
    ASSERT_TRUE(MakeLink(dir / "src\\sub\\up", dir / "src"));
    ASSERT_TRUE(MakeLink(dir / "src\\to out", dir / "out"));
    Prepare(opCopy, {dir / "src"}, dir / "out");
    Begin();
    EXPECT_EQ("b", ReadBytes(dir / "out\\src\\sub\\b.txt"));
    EXPECT_FALSE(Exists(dir / "out\\src\\sub\\up"));
    EXPECT_FALSE(Exists(dir / "out\\src\\to out"));
    EXPECT_NE(std::string::npos, WalkLog().find("\r\nFolder " + dir / "src\\sub\\up" + " is a link to "));
    EXPECT_NE(std::string::npos, WalkLog().find(", which would copy a folder into itself, so it is not copied!"));
    EXPECT_EQ(2, LastReport().errors);
    EXPECT_EQ(2, LastReport().copied);
}

TEST_F(WalkSafety, ALookAlikeNameNeverReachesTheFileItLooksLike) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every name";
    for (TOperation op : {opCopy, opCut, opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        // The omega file passes the size window; the real O.txt beside it does not, so it was not chosen.
        dir.Folder("src");
        WriteWide(dir / "src", kOmega, "omega");
        dir.File("src\\O.txt", "the real O, longer");
        std::string otherO = ReadBytes(dir / "src\\O.txt");
        Prepare(op, {dir / "src"}, dir / "out");
        Win->FMaxSize = 5;
        Begin();

        EXPECT_EQ(otherO, ReadBytes(dir / "src\\O.txt")) << "the file the filters held back";
        if (op == opCopy || op == opCut) {
            EXPECT_TRUE(ExistsWide(dir / "src", kOmega)) << "a name the destination would carry wrongly is not copied";
            EXPECT_FALSE(Exists(dir / "out\\src\\O.txt"));
            EXPECT_EQ(1, LastReport().errors);
            EXPECT_NE(std::string::npos,
                      WalkLog().find("\r\nFile " + dir / "src\\O.txt" +
                                     " has a name that the system code page cannot hold, so it is left untouched!"));
        } else {
            EXPECT_FALSE(ExistsWide(dir / "src", kOmega)) << "reached through its short name";
            EXPECT_EQ(1, LastReport().copied);
            EXPECT_EQ(0, LastReport().errors);
        }
        RunHost("rm -rf " + Quoted(HostName(dir / "src")) + " " + Quoted(HostName(dir / "out")));
    }
}

// Names that another file system holds (the host's, under Wine) but the system's calls read as
// another name or a device: "foo." reaches "foo", "sub.\\x.txt" reaches "sub\\x.txt", "nul.txt" and
// "con.log" devices. The twins "foo.txt" and "sub\\x.txt" lie outside the size window: not chosen.
// No operation can act on such a name and check what it acts on (the final path the calls report for
// "foo." reached by its short name is "foo"): each is left, logged and counted.
TEST_F(WalkSafety, ANameTheCallsReadAsAnotherIsNeverActedOnUnderIt) {
    const auto exact = [](const std::string& path) { return ReadBytes("\\\\?\\" + path); };
    for (TOperation op : {opCopy, opCut, opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        const std::string src = dir.Folder("src");
        ASSERT_TRUE(RunHost("cd " + Quoted(HostName(src)) +
                            " && printf dotted > foo.txt. && printf 'the plain foo, not chosen' > foo.txt"
                            " && mkdir sub. sub && printf 'in sub.' > sub./x.txt"
                            " && printf 'the twin folder file, not chosen' > sub/x.txt"
                            " && printf nul > nul.txt && printf con > con.log"));
        const std::vector<std::string> names = {"con.log", "foo.txt", "foo.txt.", "nul.txt", "sub", "sub."};
        ASSERT_EQ(names, NamesIn(src));
        Prepare(op, {src}, dir / "out");
        Win->FMaxSize = 10;
        Begin();

        EXPECT_EQ(names, NamesIn(src));
        EXPECT_EQ("dotted", exact(src + "\\foo.txt."));
        EXPECT_EQ("in sub.", exact(src + "\\sub.\\x.txt"));
        EXPECT_EQ("the plain foo, not chosen", exact(src + "\\foo.txt"));
        EXPECT_EQ("the twin folder file, not chosen", exact(src + "\\sub\\x.txt"));
        EXPECT_EQ("nul", exact(src + "\\nul.txt"));
        EXPECT_EQ("con", exact(src + "\\con.log"));
        if (op == opCopy || op == opCut) {
            EXPECT_EQ((std::vector<std::string>{"sub"}), NamesIn(dir / "out\\src"));
            EXPECT_EQ((std::vector<std::string>{}), NamesIn(dir / "out\\src\\sub"));
        }
        const std::string said = " has a name that the system's calls take for another name or a device, so it is "
                                 "left untouched!";
        for (const char* name : {"\\foo.txt.", "\\nul.txt", "\\con.log"})
            EXPECT_NE(std::string::npos, WalkLog().find("\r\nFile " + src + name + said)) << WalkLog();
        EXPECT_NE(std::string::npos, WalkLog().find("\r\nFolder " + src + "\\sub." + said)) << WalkLog();
        EXPECT_EQ(0, LastReport().copied);
        EXPECT_EQ(4, LastReport().errors);
        RunHost("rm -rf " + Quoted(HostName(src)) + " " + Quoted(HostName(dir / "out")));
    }
}

TEST_F(WalkSafety, ADestinationInsideASourceInAnotherLetterCaseIsRefused) {
    dir.File("Src\\a.txt", "a");
    ASSERT_TRUE(MakeLink(dir / "alias", dir / "Src"));
    const Snapshot before = TakeSnapshot(dir.Path());
    for (const std::string& destination : {dir / "SRC\\out", dir / "src", dir / "alias\\out"}) {
        SCOPED_TRACE(destination);
        MakeWindow();
        Boxes.clear();
        Prepare(opCopy, {dir / "Src"}, destination);
        Begin();
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_EQ("Destination folder \n" + destination + "\nis the child of source folder or same as it\n" +
                      dir / "Src" +
                      "\n\nPlease select another destination folder or remove the source folder from copy list.",
                  Boxes[0].text);
        EXPECT_EQ(before, TakeSnapshot(dir.Path()));
        EXPECT_EQ("", Log());
    }
}

TEST_F(WalkSafety, ATreeDeeperThanTheCallsReachIsLoggedAndLeftWhole) {
    // Made on the host: the 8-bit calls cannot make it.
    const std::string part(60, 'd');
    std::string deep = "src";
    for (int i = 0; i < 6; ++i) deep += "\\" + part;
    std::string hostDeep = HostName(dir.Path()) + "/" + deep;
    for (char& c : hostDeep)
        if (c == '\\') c = '/';
    ASSERT_TRUE(RunHost("mkdir -p " + Quoted(hostDeep) + " && echo deep > " + Quoted(hostDeep + "/far.txt")));
    ASSERT_GT((dir / deep).size(), static_cast<size_t>(MAX_PATH));
    dir.File("src\\near.txt", "near");
    dir.File("beside\\b.txt", "beside");
    const auto outsideOfSource = [&] {
        Snapshot all = TakeSnapshot(dir.Path());
        for (auto it = all.begin(); it != all.end();) it = it->first.rfind("src", 0) == 0 ? all.erase(it) : ++it;
        return all;
    };

    Prepare(opCopy, {dir / "src"}, dir / "out");
    Begin();
    EXPECT_EQ("near", ReadBytes(dir / "out\\src\\near.txt"));
    EXPECT_GE(LastReport().errors, 1) << "what is left behind shows in the report";
    EXPECT_NE(std::string::npos, WalkLog().find(" So failed to read folder "));

    MakeWindow();
    const Snapshot before = outsideOfSource();
    Prepare(opDelete, {dir / "src"}, "");
    Begin();
    EXPECT_FALSE(Exists(dir / "src\\near.txt"));
    EXPECT_TRUE(IsFolder(dir / "src")) << "the part out of reach stays";
    EXPECT_GE(LastReport().errors, 1) << "and shows in the report";
    EXPECT_NE(std::string::npos, WalkLog().find(" So failed to read folder "));
    EXPECT_EQ(before, outsideOfSource());
}

// A mapped drive's root given as a source: its files go as any folder's, but the root itself is not
// a folder to remove (the system refuses it on its own drives): the folder the letter stands for
// stays, and the drive with it.
TEST_F(WalkSafety, TheRootOfAMappedDriveStaysAfterItsFilesGo) {
    dir.Folder("mapped");
    MappedDrive drive(dir / "mapped");
    ASSERT_NE(0, drive.Letter());
    ASSERT_TRUE(drive.Settle());
    for (TOperation op : {opCut, opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        dir.File("mapped\\d.txt", "on the drive");
        dir.File("mapped\\sub\\e.txt", "below");
        Prepare(op, {drive.Drive() + "\\"}, dir / "out");
        ASSERT_EQ(1, Win->sourceList->ItemCount());
        Begin();
        EXPECT_FALSE(Exists(dir / "mapped\\d.txt"));
        EXPECT_FALSE(Exists(dir / "mapped\\sub"));
        EXPECT_TRUE(IsFolder(dir / "mapped")) << "the folder behind the drive letter";
        EXPECT_EQ(2, LastReport().copied) << WalkLog();
        EXPECT_EQ(0, LastReport().errors) << WalkLog();
        EXPECT_NE(std::string::npos, WalkLog().find("\r\nBecause folder " + drive.Drive() +
                                                    " may be being used or not empty, so failed to be deleted!"))
            << WalkLog();
        if (op == opCut) {
            const std::string landed = dir / ("out\\Driver_" + std::string(1, drive.Letter()));
            EXPECT_EQ("below", ReadBytes(landed + "\\sub\\e.txt"));
        }
        RunHost("rm -rf " + Quoted(HostName(dir / "out")));
    }
}

// The source folder spelt another way, as the start of a path that a name follows.
struct SourceSpelling {
    const char* name;
    std::function<std::string(const std::string& source, const std::string& drive)> prefix;
};

std::string ShortName(const std::string& path) {
    char buffer[MAX_PATH];
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

std::string WithForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string DoubledBackslashes(const std::string& path) {
    std::string doubled;
    for (char c : path) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return doubled;
}

const SourceSpelling kSourceSpellings[] = {
    {"forward slash", [](const std::string& s, const std::string&) { return s + "/"; }},
    {"forward slashes", [](const std::string& s, const std::string&) { return WithForwardSlashes(s + "/"); }},
    {"trailing dot", [](const std::string& s, const std::string&) { return s + ".\\"; }},
    {"long prefix", [](const std::string& s, const std::string&) { return "\\\\?\\" + s + "\\"; }},
    {"dot", [](const std::string& s, const std::string&) { return s + "\\.\\"; }},
    {"dot dot", [](const std::string& s, const std::string&) { return s + "\\probe\\..\\"; }},
    {"short name", [](const std::string& s, const std::string&) { return ShortName(s) + "\\"; }},
    {"mapped drive", [](const std::string&, const std::string& d) { return d + "\\"; }},
    {"mapped drive, slash", [](const std::string&, const std::string& d) { return d + "/"; }},
    {"doubled backslashes", [](const std::string& s, const std::string&) { return DoubledBackslashes(s) + "\\\\"; }},
    {"another case", [](const std::string& s, const std::string&) { return AnsiUpperCase(s) + "\\"; }},
};

// A destination that does not exist yet, inside the source however the source is spelt: the run
// would copy the source into itself, and a Cut would move its files deeper at every turn.
TEST_F(WalkSafety, ADestinationInsideASourceUnderAnySpellingIsRefused) {
    const std::string source = dir / "Source Folder";
    dir.File("Source Folder\\a.txt", "a");
    dir.Folder("Source Folder\\probe");
    MappedDrive drive(source);
    ASSERT_NE(0, drive.Letter());
    const Snapshot before = TakeSnapshot(dir.Path());
    for (const SourceSpelling& spelling : kSourceSpellings) {
        const std::string prefix = spelling.prefix(source, drive.Drive());
        SCOPED_TRACE(std::string(spelling.name) + ": " + prefix);
        ASSERT_TRUE(SameDiskObject(prefix + "probe", source + "\\probe")) << "the spelling names the source";
        const std::string destination = prefix + "out";
        MakeWindow();
        Boxes.clear();
        Prepare(opCut, {source}, destination);
        Begin();
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_EQ(0u, Boxes[0].text.find("Destination folder \n" + destination +
                                         "\nis the child of source folder or same as it\n" + source + "\n"))
            << Boxes[0].text;
        EXPECT_EQ(before, TakeSnapshot(dir.Path()));
        EXPECT_EQ("", Log());
        EXPECT_TRUE(Idle());
    }
}

}  // namespace
