// Whole runs of each operation on real folder trees, from "Begin" to the report: what exists
// afterwards, what the log says, and the counters of the report and of the progress.
#include "window_walk_fixture.h"

#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

// Lays one fixed tree for each test. Src, Single and Out give its paths, all under the test's own
// folder.
class WalkOperations : public RunTest {
protected:
    // src: a.txt (3 bytes), sub\b.dat (5), sub\deeper\c.txt (7), empty\; beside it single.txt (4).
    void MakeTree() {
        // The sizes add up to the totals the tests check: 3 + 5 + 7 under src and 4 for single.txt
        // make 19 bytes in 4 files, and the empty folder adds nothing.
        dir.File("src\\a.txt", "aaa");
        dir.File("src\\sub\\b.dat", "bbbbb");
        dir.File("src\\sub\\deeper\\c.txt", "ccccccc");
        dir.Folder("src\\empty");
        dir.File("single.txt", "ssss");
    }
    std::string Src() const { return dir / "src"; }
    std::string Single() const { return dir / "single.txt"; }
    std::string Out() const { return dir / "out"; }
};

TEST_F(WalkOperations, CopyLandsTheWholeTreeAndReportsIt) {
    MakeTree();
    // Prepare counts the sources before the run, so the window's found totals are checked here,
    // before Begin.
    Prepare(opCopy, {Src(), Single()}, Out());
    EXPECT_EQ(19, Win->FFoundBytes);
    EXPECT_EQ(4, Win->FFoundFiles);
    Begin();

    EXPECT_EQ("aaa", ReadBytes(Out() + "\\src\\a.txt"));
    EXPECT_EQ("bbbbb", ReadBytes(Out() + "\\src\\sub\\b.dat"));
    EXPECT_EQ("ccccccc", ReadBytes(Out() + "\\src\\sub\\deeper\\c.txt"));
    EXPECT_TRUE(IsFolder(Out() + "\\src\\empty"));
    EXPECT_EQ("ssss", ReadBytes(Out() + "\\single.txt"));
    EXPECT_EQ("aaa", ReadBytes(Src() + "\\a.txt")) << "Copy leaves the sources";

    const Report r = LastReport();
    EXPECT_EQ(4, r.all);
    EXPECT_EQ(4, r.copied);
    EXPECT_EQ(0, r.errors);
    EXPECT_EQ(19, r.size);
    EXPECT_EQ(1, Count(Log(), "**Report**"));
    EXPECT_EQ(0, Count(Log(), "User abort!"));
    // The line after "Starting Time" must be "Ending Time" itself. If the find of the next line
    // break past start lands two characters before end, the walk wrote no line of its own in
    // between.
    const size_t start = Log().find("\r\nStarting Time "), end = Log().find("\r\nEnding Time ");
    EXPECT_NE(std::string::npos, start);
    EXPECT_LT(start, end);
    EXPECT_LT(end, Log().find("\r\n**Report**"));
    EXPECT_EQ(Log().find("\r\n", start + 2) + 2, end) << "the walk logged nothing between the times";

    // With 19 bytes the bar's maximum equals the byte count. The 2000-byte run below has a maximum
    // of 1, so the bar's unit depends on the total.
    EXPECT_EQ(19, Win->AllProgressBar->Max());
    EXPECT_EQ(19, Win->AllProgressBar->Position());
    EXPECT_EQ("Progress (100%)\n", Win->ProgressLabel->Caption());
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Win->Visible()) << "the window goes to the notification area";
}

// 400 files of 5 bytes each make the 2000 bytes asserted below. This gives enough quick files that
// the per-file texts are skipped.
TEST_F(WalkOperations, AfterManyQuickFilesTheProgressShowsTheLastOne) {
    // The texts are not written at every file of a walk: the end of the walk brings them up to date.
    for (int i = 0; i < 400; ++i) dir.File("many\\f" + std::to_string(i) + ".txt", "12345");
    Prepare(opDelete, {dir / "many"}, "");
    ASSERT_EQ(2000, Win->FFoundBytes);
    // Clearing the label first means only the end of the walk can bring back the "100%" text
    // checked after Begin.
    Win->ProgressLabel->SetCaption("");
    Begin();
    EXPECT_EQ(400, LastReport().copied);
    EXPECT_EQ("Progress (100%)\n", Win->ProgressLabel->Caption());
    EXPECT_EQ(Win->AllProgressBar->Max(), Win->AllProgressBar->Position());
    EXPECT_EQ(1, Win->AllProgressBar->Max()) << "1 KiB steps for 2000 bytes";
}

TEST_F(WalkOperations, FilesTheFiltersDropStillAdvanceTheProgress) {
    MakeTree();
    Prepare(opCopy, {Src(), Single()}, Out());
    // With both filters only c.txt (7) and single.txt (4) pass. That gives 2 treated and a size of
    // 11, while all 4 files are met and all 19 bytes are scanned.
    Win->cbFName->SetText("*.txt");  // drops b.dat
    Win->FMinSize = 4;               // drops a.txt
    Begin();

    EXPECT_FALSE(Exists(Out() + "\\src\\sub\\b.dat"));
    EXPECT_FALSE(Exists(Out() + "\\src\\a.txt"));
    EXPECT_EQ("ccccccc", ReadBytes(Out() + "\\src\\sub\\deeper\\c.txt"));
    EXPECT_EQ("ssss", ReadBytes(Out() + "\\single.txt"));
    const Report r = LastReport();
    EXPECT_EQ(4, r.all) << "every file met counts";
    EXPECT_EQ(2, r.copied);
    EXPECT_EQ(11, r.size);
    EXPECT_EQ(19, Win->FScannedBytes);
    // Dropped files still advance the bar, so it ends full even though only 11 of 19 bytes were
    // treated.
    EXPECT_EQ(Win->AllProgressBar->Max(), Win->AllProgressBar->Position());
}

TEST_F(WalkOperations, CutMovesWhatPassesAndKeepsTheFoldersOfWhatDoesNot) {
    MakeTree();
    Prepare(opCut, {Src(), Single()}, Out());
    // Only the three .txt files move. b.dat stays behind, so sub and src stay as folders, and
    // deeper, emptied by the move, goes.
    Win->cbFName->SetText("*.txt");
    Begin();

    EXPECT_EQ("aaa", ReadBytes(Out() + "\\src\\a.txt"));
    EXPECT_EQ("ccccccc", ReadBytes(Out() + "\\src\\sub\\deeper\\c.txt"));
    EXPECT_EQ("ssss", ReadBytes(Out() + "\\single.txt"));
    EXPECT_FALSE(Exists(Src() + "\\a.txt"));
    EXPECT_FALSE(Exists(Single()));
    EXPECT_EQ("bbbbb", ReadBytes(Src() + "\\sub\\b.dat")) << "a file the filters dropped stays";
    EXPECT_FALSE(Exists(Src() + "\\sub\\deeper")) << "emptied by the run";
    EXPECT_FALSE(Exists(Src() + "\\empty")) << "empty before the run";
    EXPECT_TRUE(IsFolder(Src() + "\\sub"));
    EXPECT_NE(std::string::npos, WalkLog().find("\r\nBecause folder " + Src() +
                                                " may be being used or not empty, so failed to be deleted!"));
    const Report r = LastReport();
    EXPECT_EQ(3, r.copied);
    EXPECT_EQ(0, r.errors) << "a folder that stays is no error";
}

TEST_F(WalkOperations, TrashDeleteAndCrushTakeEverythingAndTheFolders) {
    // Each pass makes a fresh window and lays the tree again, since the previous operation removed
    // it.
    for (TOperation op : {opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        MakeTree();
        // beside.txt sits next to the sources but is not one of them. It must survive to show that
        // the operation stays inside its sources.
        dir.File("beside.txt", "beside");
        // The destination text is not needed: an empty one does for these operations.
        Prepare(op, {Src(), Single()}, "");
        Begin();

        EXPECT_FALSE(Exists(Src()));
        EXPECT_FALSE(Exists(Single()));
        EXPECT_EQ("beside", ReadBytes(dir / "beside.txt"));
        const Report r = LastReport();
        EXPECT_EQ(4, r.all);
        EXPECT_EQ(4, r.copied);
        EXPECT_EQ(0, r.errors);
        // These operations write nothing to a destination, so the report's size stays 0 while all
        // 4 files count as treated.
        EXPECT_EQ(0, r.size);
        EXPECT_NE(std::string::npos, Log().find("\n\nAll these files will be copied to \r\n"));
        EXPECT_TRUE(Idle());
    }
}

TEST_F(WalkOperations, AFileSourceKeepsItsNameWhileTheMaskSeesItLowerCased) {
    const std::string report = dir.File("Report.TXT", "report");
    Prepare(opCopy, {report}, Out());
    // The mask is written in lower case while the file is named Report.TXT. The copy still lands
    // under the file's own spelling.
    Win->cbFName->SetText("report.txt");
    Begin();
    const Snapshot landed = TakeSnapshot(Out());
    ASSERT_EQ(1u, landed.size());
    EXPECT_EQ("Report.TXT", landed.begin()->first);
}

TEST_F(WalkOperations, AFileOverFourGibibytesIsMeasuredByItsFullSize) {
    // A sparse file: its length is real to every call, its blocks are not written.
    const std::string big = dir / "src\\big.bin";
    dir.Folder("src");
    // 5LL << 30 is 5 GiB, or 5368709120 bytes, past what 32 bits hold. A size cut to 32 bits would
    // differ from every figure checked here.
    ASSERT_TRUE(MakeSparseFile(big, 5LL << 30));

    Prepare(opDelete, {Src()}, "");
    EXPECT_EQ(5LL << 30, Win->FFoundBytes);
    // One byte below the file's size holds the file back. The scan still counts its full 5 GiB
    // toward the progress.
    Win->FMaxSize = (5LL << 30) - 1;  // just too large: held back
    Begin();
    EXPECT_TRUE(IsFile(big));
    EXPECT_EQ(5LL << 30, Win->FScannedBytes);
    EXPECT_EQ(Win->AllProgressBar->Max(), Win->AllProgressBar->Position());

    // Setting both bounds to exactly the size takes the file, so the bounds include their ends.
    Win->FMinSize = Win->FMaxSize = 5LL << 30;  // exactly its size: taken
    Begin();
    EXPECT_FALSE(Exists(big));
}

TEST_F(WalkOperations, ACopyOntoItselfGetsCopyOfNames) {
    const std::string folder = dir.Folder("a");
    const std::string report = dir.File("a\\report.txt", "report");
    dir.File("a\\photos\\p.jpg", "jpg");
    Prepare(opCopy, {report, folder + "\\photos"}, folder);
    const std::vector<std::string> fileNames = {"Copy of report.txt", "Copy (1) of report.txt",
                                                "Copy (2) of report.txt"};
    const std::vector<std::string> folderNames = {"Copy of photos", "Copy (1) of photos", "Copy (2) of photos"};
    // Each run onto the same folder picks the next free name: "Copy of", then "Copy (1) of", then
    // "Copy (2) of". The same holds for the file and the folder, and each pick is logged.
    for (size_t run = 0; run < 3; ++run) {
        Begin();
        EXPECT_EQ("report", ReadBytes(folder + "\\" + fileNames[run]));
        EXPECT_EQ("jpg", ReadBytes(folder + "\\" + folderNames[run] + "\\p.jpg"));
        EXPECT_NE(std::string::npos,
                  WalkLog().find("\r\nFile " + report + " already exists, create a new file " + fileNames[run] + "!"));
        EXPECT_NE(std::string::npos,
                  WalkLog().find("\r\nFolder " + folder + "\\photos already exists, create a new folder " +
                                 folderNames[run] + "!"));
    }
    // Three runs make exactly three copies, so no fourth name appears.
    EXPECT_FALSE(Exists(folder + "\\Copy (3) of report.txt"));
}

TEST_F(WalkOperations, ACutOntoItselfMovesNothing) {
    const std::string folder = dir.Folder("a");
    const std::string report = dir.File("a\\report.txt", "report");
    dir.File("a\\photos\\p.jpg", "jpg");
    // Cutting into the folder the sources already sit in moves nothing. Both sources are logged as
    // not needing a cut.
    Prepare(opCut, {report, folder + "\\photos"}, folder);
    Begin();

    EXPECT_EQ("report", ReadBytes(report));
    EXPECT_EQ("jpg", ReadBytes(folder + "\\photos\\p.jpg"));
    EXPECT_NE(std::string::npos, WalkLog().find("\r\nFile " + report + " needs not be cutted!"));
    EXPECT_NE(std::string::npos, WalkLog().find("\r\nFolder " + folder + "\\photos needs not be cutted!"));
    // The photos folder still holds p.jpg, so the attempt to delete it after the walk fails and is
    // logged.
    EXPECT_NE(std::string::npos, WalkLog().find("\r\nBecause folder " + folder +
                                                "\\photos may be being used or not empty, so failed to be deleted!"));
    // Nothing counts as treated, since nothing moved.
    EXPECT_EQ(0, LastReport().copied);
}

TEST_F(WalkOperations, ADriveRootBecomesADriverFolder) {
    dir.File("drive\\d.txt", "on the drive");
    dir.File("drive\\sub\\e.txt", "below");
    MappedDrive drive(dir / "drive");
    ASSERT_NE(0, drive.Letter());
    // The source is given as the drive's root with a trailing backslash. The source list keeps it
    // as the bare drive, as the next assertion shows.
    Prepare(opCopy, {drive.Drive() + "\\"}, Out());
    ASSERT_EQ(std::vector<std::string>{drive.Drive()}, Sources());
    Begin();
    // A drive root has no folder name of its own, so its contents land in "Driver_" followed by
    // the drive letter.
    const std::string landed = Out() + "\\Driver_" + std::string(1, drive.Letter());
    EXPECT_EQ("on the drive", ReadBytes(landed + "\\d.txt"));
    EXPECT_EQ("below", ReadBytes(landed + "\\sub\\e.txt"));
    EXPECT_EQ(2, LastReport().copied);
}

TEST_F(WalkOperations, WithoutSubdirectoriesEveryFileLandsInTheDestinationItself) {
    MakeTree();
    Prepare(opCopy, {Src()}, Out());
    // Without subdirectories each file's path below the destination is flattened. Folder names are
    // joined to the file name with underscores, so src\sub\b.dat becomes src_sub_b.dat.
    Win->cbIgnorSubDir->SetChecked(true);
    Begin();
    EXPECT_EQ("aaa", ReadBytes(Out() + "\\src_a.txt"));
    EXPECT_EQ("bbbbb", ReadBytes(Out() + "\\src_sub_b.dat"));
    EXPECT_EQ("ccccccc", ReadBytes(Out() + "\\src_sub_deeper_c.txt"));
    const Snapshot landed = TakeSnapshot(Out());
    // Only the three flattened files exist in out. The empty folder and every subfolder leave no
    // entry.
    EXPECT_EQ(3u, landed.size()) << "no folder is made";
}

}  // namespace
