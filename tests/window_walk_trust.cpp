// Nothing a user chose is lost, and no failure reads as success: a destination that is the source
// under another spelling, a link met in the destination, a folder that Replace cannot empty, a
// destination that cannot be made, a source gone since the search, a look-alike name against a
// mask, and files that a read-only file system keeps although their delete was taken.
#include "window_walk_fixture.h"

#include "Walkutil.h"

#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

const std::wstring kOmega = L"\x03A9.txt";  // lists as the look-alike "O.txt" in code page 1252

// An operation over files that stay although their delete was taken: the sentence logged for each
// such file is before + its path + after; `copied` files count as done.
struct KeptCase {
    TOperation op;
    std::string before, after;
    long long copied;
};

class WalkTrust : public RunTest {
protected:
    // src\top.txt and src\sub\inner.txt.
    void MakeSource() {
        dir.File("src\\top.txt", "top");
        dir.File("src\\sub\\inner.txt", "inner");
    }
    bool Said(const std::string& part) const { return WalkLog().find(part) != std::string::npos; }
    void Clear(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) RunHost("rm -rf " + Quoted(HostName(path)));
    }
};

TEST_F(WalkTrust, TheSourceUnderAnotherSpellingIsNeverReplacedNorCutOntoItself) {
    MakeSource();
    ASSERT_TRUE(MakeLink(dir / "alias", dir.Path()));
    char shortName[MAX_PATH] = {};
    const DWORD shortLength = GetShortPathNameA(dir.Path().c_str(), shortName, MAX_PATH);
    MappedDrive drive(dir.Path());
    std::vector<std::string> spellings = {dir / "nonexistent\\..", dir / ".", dir.Path() + "/", dir / "alias"};
    if (drive.Letter()) spellings.push_back(drive.Drive() + "\\");
    if (shortLength > 0 && shortLength < MAX_PATH && dir.Path() != shortName) spellings.push_back(shortName);
    EXPECT_EQ(6u, spellings.size()) << "a mapped drive and a short name are among the spellings";

    for (const std::string& destination : spellings) {
        for (TOperation op : {opCopy, opCut}) {
            SCOPED_TRACE(destination + " " + OpName(op));
            MakeWindow();
            const Snapshot source = TakeSnapshot(dir / "src");
            Prepare(op, {dir / "src"}, destination);
            FolderAnswer = [] { return AnswerReplace; };
            FileAnswer = [] { return AnswerOverwrite; };
            Begin();
            EXPECT_EQ(source, TakeSnapshot(dir / "src")) << WalkLog();
            EXPECT_EQ(0, FolderQuestions);
            EXPECT_EQ(0, FileQuestions);
            if (op == opCopy) {
                EXPECT_TRUE(Said("\r\nFolder " + dir / "src" + " already exists, create a new folder Copy of src!"))
                    << WalkLog();
                EXPECT_EQ("inner", ReadBytes(dir / "Copy of src\\sub\\inner.txt"));
                EXPECT_EQ(2, LastReport().copied);
            } else {
                EXPECT_TRUE(Said("\r\nFolder " + dir / "src" + " needs not be cutted!")) << WalkLog();
                EXPECT_EQ(0, LastReport().copied);
            }
            EXPECT_EQ(0, LastReport().errors);
            Clear({dir / "Copy of src", dir / "nonexistent"});
        }
    }

    // A file given as a source lands on itself the same way.
    MakeWindow();
    Prepare(opCopy, {dir / "src\\top.txt"}, dir / "alias\\src");
    FileAnswer = [] { return AnswerOverwrite; };
    Begin();
    EXPECT_EQ("top", ReadBytes(dir / "src\\top.txt"));
    EXPECT_EQ("top", ReadBytes(dir / "src\\Copy of top.txt"));
    EXPECT_EQ(0, FileQuestions);
}

// The destination file is a second name (a hard link) of its source: the same data under two names.
// Whatever the answer, the source keeps its bytes; Cut leaves it, and nothing else is changed.
TEST_F(WalkTrust, ADestinationThatIsASecondNameOfItsSourceNeverCostsTheSourceItsData) {
    const std::string bytes(70000, 'p');  // beyond one chunk of the copy
    for (TOperation op : {opCopy, opCut}) {
        for (int answer : {AnswerOverwrite, AnswerUpdate, AnswerAutoRename}) {
            SCOPED_TRACE(std::string(OpName(op)) + " answer " + std::to_string(answer));
            MakeWindow();
            const std::string src = dir.File("src\\shared.bin", bytes);
            dir.Folder("out\\src");
            const std::string other = dir / "out\\src\\shared.bin";
            ASSERT_TRUE(CreateHardLinkA(other.c_str(), src.c_str(), nullptr));
            Prepare(op, {dir / "src"}, dir / "out");
            FolderAnswer = [] { return AnswerUpdate; };
            FileAnswer = [answer] { return static_cast<TModalResult>(answer); };
            Begin();
            EXPECT_TRUE(ReadBytes(src) == bytes) << "the source keeps its data";
            EXPECT_TRUE(ReadBytes(other) == bytes);
            for (const std::string& name : NamesIn(dir / "out\\src"))
                EXPECT_TRUE(ReadBytes(dir / ("out\\src\\" + name)) == bytes) << name;
            EXPECT_EQ(0, LastReport().errors) << WalkLog();
            Clear({dir / "src", dir / "out"});
        }
    }
}

TEST_F(WalkTrust, ReplaceNeverRemovesAFolderThatHoldsASource) {
    // The second source lies in the old folder that the first one's copy would replace.
    MakeSource();
    const std::string inside = dir.File("out\\src\\sub\\keep.txt", "keep");
    Prepare(opCopy, {dir / "src", inside}, dir / "out");
    FolderAnswer = [] { return AnswerReplace; };
    Begin();
    EXPECT_EQ("keep", ReadBytes(inside));
    EXPECT_EQ("keep", ReadBytes(dir / "out\\keep.txt"));
    EXPECT_TRUE(Said("\r\nFolder " + dir / "out\\src\\sub" + " is or holds the source " + inside +
                     ", so it is left untouched!"))
        << WalkLog();
    EXPECT_EQ(1, LastReport().errors);
}

TEST_F(WalkTrust, AReplaceWhoseOldFolderCannotBeEmptiedKeepsWhatIsLeftOfItAside) {
    MakeSource();
    dir.File("out\\src\\sub\\a.txt", "a");
    dir.File("out\\src\\sub\\b.txt", "b");
    Prepare(opCopy, {dir / "src"}, dir / "out");
    // Both old files held open without sharing: at most one of them goes before the delete stops.
    HeldOpen holdA(dir / "out\\src\\sub\\a.txt", GENERIC_READ, 0), holdB(dir / "out\\src\\sub\\b.txt", GENERIC_READ, 0);
    ASSERT_TRUE(holdA.Held() && holdB.Held());
    FolderAnswer = [] { return AnswerReplace; };
    Begin();
    // The old folder waited aside (this system renames a folder whose files are open) while the new
    // one was filled; it cannot be emptied afterwards, so it stays there with what is left of it.
    std::string old;
    for (const auto& entry : TakeSnapshot(dir / "out\\src"))
        if (entry.first.rfind("sub_Old_Saved_At_", 0) == 0 && entry.first.find('/') == std::string::npos)
            old = dir / ("out\\src\\" + entry.first);
    ASSERT_FALSE(old.empty()) << WalkLog();
    EXPECT_EQ("inner", ReadBytes(dir / "out\\src\\sub\\inner.txt"));
    EXPECT_EQ("top", ReadBytes(dir / "out\\src\\top.txt"));
    EXPECT_FALSE(Exists(dir / "out\\src\\sub\\a.txt") || Exists(dir / "out\\src\\sub\\b.txt"));
    EXPECT_TRUE(Exists(old + "\\a.txt") || Exists(old + "\\b.txt")) << "a held file stays";
    EXPECT_TRUE(Said(" So failed to delete file " + old + "\\")) << "the system's reason is logged";
    EXPECT_TRUE(Said("\r\nFailed to delete folder " + old + ", which holds the former contents of " +
                     dir / "out\\src\\sub" + "!"))
        << WalkLog();
    EXPECT_EQ(1, LastReport().errors);
    EXPECT_EQ(2, LastReport().copied);
}

TEST_F(WalkTrust, NothingIsWrittenThroughALinkMetInTheDestination) {
    struct Case {
        const char* link;     // below the destination
        const char* written;  // where the copy would land through it
    };
    for (const Case& c : {Case{"out\\src\\sub", "inner.txt"}, Case{"out\\src", "top.txt"}}) {
        SCOPED_TRACE(c.link);
        MakeWindow();
        MakeSource();
        dir.File("outside\\inner.txt", "outside inner");
        dir.File("outside\\top.txt", "outside top");
        dir.Folder("out\\src");
        RunHost("rmdir " + Quoted(HostName(dir / c.link)) + " 2>/dev/null; true");
        ASSERT_TRUE(MakeLink(dir / c.link, dir / "outside"));
        const Snapshot outside = TakeSnapshot(dir / "outside");
        Prepare(opCopy, {dir / "src"}, dir / "out");
        FolderAnswer = [] { return AnswerUpdate; };
        FileAnswer = [] { return AnswerOverwrite; };
        Begin();
        EXPECT_EQ(outside, TakeSnapshot(dir / "outside"));
        EXPECT_TRUE(Said("\r\nFolder " + dir / c.link + " is a link to ")) << WalkLog();
        EXPECT_TRUE(Said(", so nothing is written through it!"));
        EXPECT_EQ(1, LastReport().errors);
        EXPECT_EQ(0, FolderQuestions);
        Clear({dir / "out", dir / "outside", dir / "src"});
    }
}

TEST_F(WalkTrust, ADestinationThatCannotBeMadeIsLoggedCountedAndLeavesTheWindowUp) {
    std::string noDrive;
    for (char letter = 'Y'; letter >= 'M' && noDrive.empty(); --letter)
        if (GetDriveTypeA((std::string(1, letter) + ":\\").c_str()) == DRIVE_NO_ROOT_DIR)
            noDrive = std::string(1, letter) + ":";
    ASSERT_FALSE(noDrive.empty());
    dir.File("a file.txt", "file");
    MakeSource();
    for (const std::string& destination : {dir / "a file.txt\\out", noDrive + "\\out"}) {
        SCOPED_TRACE(destination);
        MakeWindow();
        Prepare(opCopy, {dir / "src"}, destination);
        Win->Show();
        ASSERT_TRUE(Win->Visible());
        Begin();
        EXPECT_TRUE(Said("\r\nBecause ")) << WalkLog();
        EXPECT_TRUE(Said(" So failed to create folder " + destination + "!")) << WalkLog();
        EXPECT_FALSE(Said("Sorry, cannot find this error info.")) << "the system's own text";
        EXPECT_EQ(1, LastReport().errors);
        EXPECT_EQ(0, LastReport().copied);
        EXPECT_TRUE(Idle());
        EXPECT_TRUE(Win->Visible()) << "a run that failed is not put away as a good one";
    }
    EXPECT_EQ("file", ReadBytes(dir / "a file.txt"));

    // The next good run puts the window away again.
    Destination(dir / "out");
    Search();
    Win->Show();
    Begin();
    EXPECT_EQ(0, LastReport().errors);
    EXPECT_FALSE(Win->Visible());
}

TEST_F(WalkTrust, ASourceGoneSinceTheSearchIsAnErrorAndMakesNothing) {
    for (TOperation op : {opCopy, opCut, opDelete}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        const std::string gone = dir.File("gone.txt", "gone");
        const std::string goneFolder = dir.Folder("gone folder");
        const std::string stays = dir.File("stays.txt", "stays");
        Prepare(op, {gone, goneFolder, stays}, dir / "out");
        ASSERT_TRUE(DeleteFileA(gone.c_str()));
        ASSERT_TRUE(RemoveDirectoryA(goneFolder.c_str()));
        Begin();
        EXPECT_FALSE(Exists(dir / "out\\gone.txt"));
        EXPECT_FALSE(Exists(dir / "out\\gone folder"));
        EXPECT_TRUE(Said(" So failed to find source " + gone + "!")) << WalkLog();
        EXPECT_TRUE(Said(" So failed to find source " + goneFolder + "!"));
        EXPECT_EQ(2, LastReport().errors);
        EXPECT_EQ(1, LastReport().copied);
        Clear({dir / "out", stays});
    }
}

TEST_F(WalkTrust, ALookAlikeNameIsNoMatchForTheNameItResembles) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every name";
    for (TOperation op : {opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        dir.Folder("src");
        WriteWide(dir / "src", kOmega, "omega");
        dir.File("src\\O.txt", "the real O");
        Prepare(op, {dir / "src"}, "");
        Win->cbFName->SetText("o.txt");
        Begin();
        EXPECT_FALSE(Exists(dir / "src\\O.txt"));
        EXPECT_TRUE(ExistsWide(dir / "src", kOmega)) << "omega is not o";
        EXPECT_EQ(1, LastReport().copied);
        EXPECT_EQ(0, LastReport().errors);
        EXPECT_EQ(2, LastReport().all);

        // A wildcard stands for any character: the mask ?.txt takes omega too.
        MakeWindow();
        Prepare(op, {dir / "src"}, "");
        Win->cbFName->SetText("?.txt");
        Begin();
        EXPECT_FALSE(ExistsWide(dir / "src", kOmega));
        EXPECT_EQ(1, LastReport().copied);
        Clear({dir / "src"});
    }
}

TEST_F(WalkTrust, FilesThatComeIntoTheDestinationDuringTheRunAreAskedAbout) {
    // The walk reads a destination folder once; what another program puts there afterwards under the
    // names still to come is asked about before anything is written over it, as a file that was
    // there from the start is (in another letter case too).
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt", "d.txt"};
    for (const std::string& name : names) dir.File("src\\" + name, "new " + name);
    FolderListing listing(dir / "src");
    FolderEntry entry;
    std::string first;  // the name the walk meets first
    while (first.empty() && listing.Next(entry))
        if (!entry.IsDots()) first = entry.name;
    ASSERT_FALSE(first.empty());
    dir.File("out\\src\\" + AnsiUpperCase(first), "old " + first);

    MakeWindow();
    Prepare(opCopy, {dir / "src"}, dir / "out");
    FolderAnswer = [] { return AnswerUpdate; };
    FileAnswer = [&] {
        if (FileQuestions > 1) return mrCancel;  // skipped
        // Asked about the first file: meanwhile another program writes the others.
        std::string script = "true";
        for (const std::string& name : names)
            if (name != first) script += " && printf theirs > " + Quoted(HostName(dir / "out\\src\\" + name));
        EXPECT_TRUE(RunHost(script));
        return static_cast<TModalResult>(AnswerOverwrite);
    };
    Begin();
    EXPECT_EQ(static_cast<int>(names.size()), FileQuestions) << WalkLog();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name == first ? "new " + name : "theirs", ReadBytes(dir / "out\\src\\" + name));
    }
    EXPECT_EQ(1, LastReport().copied);
    EXPECT_EQ(0, LastReport().errors);
}

TEST_F(WalkTrust, FilesThatAReadOnlyFileSystemKeepsAreLeftLoggedAndCounted) {
    // src\sub\twin.txt shares its data with a name outside the sources.
    const std::string mount = dir.Folder("read only");
    const SmallFileSystem disk(mount,
                               "mkdir -p src/sub outside && echo top > src/top.txt && echo s > src/sub/s.txt && "
                               "echo twin > outside/twin.txt && ln outside/twin.txt src/sub/twin.txt",
                               true);
    if (!disk.Mounted() || !Exists(mount + "\\src\\sub\\twin.txt"))
        GTEST_SKIP() << "no read-only file system can be mounted here";
    const std::vector<std::string> files = {mount + "\\src\\top.txt", mount + "\\src\\sub\\s.txt",
                                            mount + "\\src\\sub\\twin.txt"};

    const std::vector<KeptCase> cases = {
        {opTrash, " So failed to move file ", " to trash!", 0},
        {opDelete, " So failed to delete file ", "!", 0},
        // No file's data can be written: none is opened for the crush.
        {opCrush, " So failed to crush file ", "!", 0},
        // Cut copies every file (these count as copied) and deletes none of them.
        {opCut, " File ", " is copied but failed to be deleted!", 3},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(OpName(c.op));
        MakeWindow();
        const Snapshot before = TakeSnapshot(mount);
        Prepare(c.op, {mount + "\\src"}, c.op == opCut ? dir / "out" : "");
        Begin();
        EXPECT_EQ(before, TakeSnapshot(mount));
        EXPECT_EQ(c.copied, LastReport().copied) << WalkLog();
        EXPECT_EQ(3, LastReport().errors);
        for (const std::string& file : files) EXPECT_EQ(1, Count(WalkLog(), c.before + file + c.after)) << WalkLog();
        EXPECT_FALSE(Said("Sorry, cannot find this error info."));
        EXPECT_TRUE(
            Said("\r\nBecause folder " + mount + "\\src may be being used or not empty, so failed to be deleted!"));
        if (c.op == opCut) {
            EXPECT_EQ("top\n", ReadBytes(dir / "out\\src\\top.txt"));
            EXPECT_EQ("twin\n", ReadBytes(dir / "out\\src\\sub\\twin.txt"));
        }
    }
}

TEST_F(WalkTrust, FilesThatAFolderKeepsAlthoughTheirDeleteWasTakenAreLeftLoggedAndCounted) {
    // Folders that take new names but let none go (append-only): a file's data can be written, the
    // delete of its name is taken, and the name stays.
    const std::string mount = dir.Folder("keeping");
    const SmallFileSystem disk(mount);
    if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    const std::string host = HostName(mount);
    const std::string fill = "cd " + Quoted(host) + " && chattr -a src src/sub 2>/dev/null; rm -rf src && " +
                             "mkdir -p src/sub && echo top > src/top.txt && echo s > src/sub/s.txt && "
                             "chattr +a src src/sub";
    const std::vector<std::string> files = {mount + "\\src\\top.txt", mount + "\\src\\sub\\s.txt"};
    struct Release {
        std::string host;
        ~Release() { RunHost("chattr -a " + Quoted(host + "/src") + " " + Quoted(host + "/src/sub") + " 2>/dev/null"); }
    } release{host};

    const std::vector<KeptCase> cases = {
        {opDelete, " So failed to delete file ", "!", 0},
        // Its data is overwritten; the file stays under its own name (no other name can be taken).
        {opCrush, " So failed to delete file ", "!", 0},
        {opCut, " File ", " is copied but failed to be deleted!", 2},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(OpName(c.op));
        ASSERT_TRUE(RunHost(fill));
        if (!Exists(files[1])) GTEST_SKIP() << "no append-only folder can be made here";
        MakeWindow();
        Prepare(c.op, {mount + "\\src"}, c.op == opCut ? dir / "out" : "");
        Begin();
        EXPECT_EQ(c.copied, LastReport().copied) << WalkLog();
        EXPECT_EQ(2, LastReport().errors);
        for (const std::string& file : files) {
            EXPECT_TRUE(Exists(file)) << file;
            EXPECT_EQ(1, Count(WalkLog(), c.before + file + c.after)) << WalkLog();
        }
        EXPECT_EQ(c.op == opCrush ? std::string(4, '\xFF') : std::string("top\n"), ReadBytes(files[0]));
        if (c.op == opCut) {
            EXPECT_EQ("s\n", ReadBytes(dir / "out\\src\\sub\\s.txt"));
        }
    }
}

}  // namespace
