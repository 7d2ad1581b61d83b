// The walk's disk helpers on real folders: listings that tell look-alike names, final paths through
// links, the removal of a folder link as a link, the tree delete with its refusals, and the
// destination test that sees through links and drive letters.
#include "Walkutil.h"

#include "logic_walk_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

// Only WriteWide can create this name, since the narrow calls would make the plain "O.txt"
// instead.
const std::wstring kOmega = L"\x03A9.txt";  // lists as the look-alike "O.txt" in code page 1252

// Entries come in the order FolderListing::Next gives them, with the dot entries dropped. One
// delete test locks a file by its place in this order.
std::vector<FolderEntry> ListAll(const std::string& folder) {
    std::vector<FolderEntry> entries;
    FolderListing listing(folder);
    FolderEntry entry;
    while (listing.Next(entry))
        if (!entry.IsDots()) entries.push_back(entry);
    return entries;
}

// It matches on the UTF-16 name, so the omega file and the plain "O.txt" stay apart even where
// their narrow names agree. The pointer stays valid only as long as the vector lives.
const FolderEntry* Find(const std::vector<FolderEntry>& entries, const std::wstring& name) {
    for (const FolderEntry& e : entries)
        if (e.wideName == name) return &e;
    return nullptr;
}

// Both files list, but only the plain one is exact. A look-alike yields no narrow name to act on,
// and can be reached only through its short name when that is allowed; reading through the short
// name returns the omega bytes, not the plain O's. The size 10 is the length of "the real O".
TEST(Listing, TellsLookAlikeNamesAndOffersTheShortName) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every name";
    TempFolder dir("walk listing");
    dir.File("O.txt", "the real O");
    WriteWide(dir.Path(), kOmega, "omega");

    const std::vector<FolderEntry> entries = ListAll(dir.Path());
    ASSERT_EQ(2u, entries.size());
    const FolderEntry* plain = Find(entries, L"O.txt");
    const FolderEntry* omega = Find(entries, kOmega);
    ASSERT_TRUE(plain && omega);
    EXPECT_TRUE(plain->exact);
    EXPECT_EQ("O.txt", plain->ReachableName(false));
    EXPECT_FALSE(omega->exact);
    EXPECT_EQ("", omega->ReachableName(false)) << "a look-alike is never a name to act on";
    ASSERT_FALSE(omega->shortName.empty()) << "the system gives such a name a short name";
    EXPECT_EQ(omega->shortName, omega->ReachableName(true));
    EXPECT_EQ("omega", ReadBytes(dir / omega->shortName)) << "the short name reaches the file itself";
    EXPECT_EQ(10, plain->size);
}

// A folder that does not exist counts as listed and yields no entries. A name of 260 characters
// overflows the path limit, so the listing fails and keeps the system's error.
TEST(Listing, MissingFoldersListNothingAndOverlongOnesFail) {
    TempFolder dir("walk listing");
    FolderListing missing(dir / "not here");
    FolderEntry entry;
    EXPECT_TRUE(missing.Listed());
    EXPECT_FALSE(missing.Next(entry));

    FolderListing overlong(dir.Path() + "\\" + std::string(260, 'x'));
    EXPECT_FALSE(overlong.Listed());
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), overlong.Error());
}

// The folder link reports IsLink, while the file link shows neither link nor folder in the
// listing. Resolving both sides with FinalPathOf makes the comparisons hold even if the temp
// folder itself lies under a link. A missing path resolves to an empty string.
TEST(Listing, FolderLinksAreMarkedAndFileLinksLookLikeFiles) {
    TempFolder dir("walk listing");
    const std::string outside = dir.Folder("outside");
    const std::string target = dir.File("outside\\t.txt", "target");
    dir.Folder("tree");
    ASSERT_TRUE(MakeLink(dir / "tree\\dlink", outside));
    ASSERT_TRUE(MakeLink(dir / "tree\\flink", target));
    const std::vector<FolderEntry> entries = ListAll(dir / "tree");
    const FolderEntry* dlink = Find(entries, L"dlink");
    const FolderEntry* flink = Find(entries, L"flink");
    ASSERT_TRUE(dlink && flink);
    EXPECT_TRUE(dlink->IsLink());
    EXPECT_FALSE(flink->IsLink());
    EXPECT_FALSE(flink->IsFolder());

    // Only the final path tells a file link.
    EXPECT_TRUE(SamePathText(FinalPathOf(target), FinalPathOf(dir / "tree\\flink")));
    EXPECT_TRUE(SamePathText(FinalPathOf(outside), FinalPathOf(dir / "tree\\dlink")));
    EXPECT_TRUE(IsSameOrInside(FinalPathOf(target), FinalPathOf(dir.Path())));
    EXPECT_EQ(L"", FinalPathOf(dir / "nothing"));
}

// The folder is read at the first MayHold, not in the constructor: "late.txt", made between the
// two, counts as taken. Covers holds for the folder with or without a trailing backslash, but not
// for a subfolder. Names match in any letter case, and extending a taken name such as
// "Report.TXT.bak" leaves it free.
TEST(FolderNames, TellsFreeNamesFromOneListingInAnyLetterCase) {
    TempFolder dir("walk names");
    dir.File("out\\Report.TXT", "r");
    dir.File("out\\A Long File Name.text", "l");
    dir.Folder("out\\Sub");

    FolderNames names(dir / "out", false);
    EXPECT_TRUE(names.Covers(dir / "out"));
    EXPECT_TRUE(names.Covers(dir / "out\\"));
    EXPECT_FALSE(names.Covers(dir / "out\\Sub"));
    dir.File("out\\late.txt", "came before the first question");
    struct Case {
        const char* name;
        bool taken;
    };
    for (const Case& c : {Case{"report.txt", true}, Case{"REPORT.TXT", true}, Case{"sub", true}, Case{"late.txt", true},
                          Case{"free.txt", false}, Case{"Report.TXT.bak", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.taken, names.MayHold(c.name));
    }
    // Read once: what comes later is not seen (the copy's create of a new file meets it), unless told.
    dir.File("out\\after.txt", "after");
    EXPECT_FALSE(names.MayHold("after.txt"));
    names.Add("After.txt");
    EXPECT_TRUE(names.MayHold("AFTER.TXT"));
    const std::vector<FolderEntry> listed = ListAll(dir / "out");
    const FolderEntry* longName = Find(listed, L"A Long File Name.text");
    ASSERT_NE(nullptr, longName);
    // Short names may be turned off on the volume, so they are checked only when the listing gave
    // one.
    if (!longName->shortName.empty()) {
        EXPECT_TRUE(names.MayHold(longName->shortName)) << longName->shortName;
    }

    // A folder the walk has just made holds nothing and is not read; one that cannot be read may
    // hold anything.
    FolderNames made(dir / "out", true);
    // Passing true marks a folder the walk has just made: nothing is read and nothing is held. A
    // folder that cannot be read has the opposite rule, so the copy never assumes a name is free
    // there.
    EXPECT_FALSE(made.MayHold("report.txt"));
    FolderNames unreadable(dir.Path() + "\\" + std::string(260, 'x'), false);
    EXPECT_TRUE(unreadable.MayHold("free.txt"));
}

// Both links, one to a folder with content and one to an empty folder, must go as links. The
// unchanged snapshot shows that neither target nor anything in them was touched.
TEST(FolderLinks, AreRemovedAsLinksWhetherTheirTargetIsEmptyOrNot) {
    TempFolder dir("walk links");
    const std::string full = dir.Folder("outside\\full");
    dir.File("outside\\full\\keep.txt", "keep");
    const std::string empty = dir.Folder("outside\\empty");
    dir.Folder("tree");
    ASSERT_TRUE(MakeLink(dir / "tree\\to full", full));
    ASSERT_TRUE(MakeLink(dir / "tree\\to empty", empty));
    const Snapshot before = TakeSnapshot(dir / "outside");

    EXPECT_TRUE(RemoveFolderLink(dir / "tree\\to full"));
    EXPECT_TRUE(RemoveFolderLink(dir / "tree\\to empty"));
    EXPECT_FALSE(Exists(dir / "tree\\to full"));
    EXPECT_FALSE(Exists(dir / "tree\\to empty"));
    EXPECT_EQ(before, TakeSnapshot(dir / "outside")) << "an empty target is no reason to remove it";
}

// MappedDrive puts a real drive root over a temp folder, so root refusals are tried without risk
// to the system drive. Every spelling in the loop names a root or nothing: empty, bare or slashed
// letters, "\.", "sub\..", and a doubled backslash. The three entries are top.txt, sub and
// sub\inner.txt.
TEST(TreeDelete, RefusesShortPathsAndVolumeRootsInAnySpelling) {
    TempFolder dir("walk root");
    dir.File("drive\\top.txt", "top");
    dir.File("drive\\sub\\inner.txt", "inner");
    MappedDrive drive(dir / "drive");
    ASSERT_NE(0, drive.Letter()) << "no drive letter could be mapped";
    const Snapshot before = TakeSnapshot(dir / "drive");
    ASSERT_EQ(3u, before.size());
    const std::string root = drive.Drive();
    for (const std::string& path : {std::string(), std::string("C:"), std::string("C:\\"), root, root + "\\",
                                    root + "\\.", root + "\\sub\\..", root + "\\\\"}) {
        EXPECT_FALSE(DeleteFolderTree(path)) << "[" << path << "]";
    }
    EXPECT_EQ(before, TakeSnapshot(dir / "drive"));
    // Below the root the drive is like any other.
    EXPECT_TRUE(DeleteFolderTree(root + "\\sub"));
    EXPECT_FALSE(Exists(dir / "drive\\sub"));
    EXPECT_TRUE(IsFile(dir / "drive\\top.txt"));
}

// Read-only, hidden and system files, and a hidden dot folder, all go with the tree. The file
// beside the tree must stay.
TEST(TreeDelete, TakesReadOnlyHiddenFilesAndDotFolders) {
    TempFolder dir("walk delete");
    const std::string tree = dir.Folder("tree");
    const std::string ro = dir.File("tree\\.git\\objects\\ab\\cdef", "object");
    dir.File("tree\\.git\\HEAD", "ref");
    const std::string hidden = dir.File("tree\\hidden.txt", "h");
    dir.Folder("tree\\empty");
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((dir / "tree\\.git").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    dir.File("beside.txt", "stays");

    EXPECT_TRUE(DeleteFolderTree(tree));
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ("stays", ReadBytes(dir / "beside.txt"));
}

// The third listed file is locked, so the files before it are gone and those after it untouched.
// That shows the delete follows listing order and stops at the first failure, reporting exactly
// one refusal: "\r\nBecause " with the system's reason, then the file's path.
TEST(TreeDelete, StopsAtAFileThatCannotBeDeleted) {
    TempFolder dir("walk delete");
    const std::string tree = dir.Folder("tree");
    for (char c = 'a'; c <= 'e'; ++c) dir.File(std::string("tree\\") + c + ".txt", std::string(1, c));
    const std::vector<FolderEntry> order = ListAll(tree);
    ASSERT_EQ(5u, order.size());
    const std::string locked = tree + "\\" + order[2].name;
    // A share mode of 0 denies delete sharing, so the tree delete cannot remove this file while
    // the handle is open.
    HANDLE hold = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);

    std::vector<std::string> refusals;
    EXPECT_FALSE(DeleteFolderTree(tree, [&](const std::string& s) { refusals.push_back(s); }));
    // The handle is closed before the asserts, so a failing ASSERT does not leave the file locked
    // for the temp folder's cleanup.
    CloseHandle(hold);
    ASSERT_EQ(1u, refusals.size()) << "the system's reason is told";
    EXPECT_EQ(0u, refusals[0].find("\r\nBecause ")) << refusals[0];
    EXPECT_NE(std::string::npos, refusals[0].find(" So failed to delete file " + locked + "!")) << refusals[0];
    EXPECT_FALSE(Exists(tree + "\\" + order[0].name));
    EXPECT_FALSE(Exists(tree + "\\" + order[1].name));
    EXPECT_TRUE(IsFile(locked));
    EXPECT_TRUE(IsFile(tree + "\\" + order[3].name)) << "nothing after the first failure is touched";
    EXPECT_TRUE(IsFile(tree + "\\" + order[4].name));
    EXPECT_TRUE(IsFolder(tree));
}

// Folder links inside the tree, to a full or an empty target, go as links, and the target keeps
// its files. A file link makes the delete refuse with one message that names the link. A folder
// given as a link loses only the link.
TEST(TreeDelete, RemovesFolderLinksAsLinksAndRefusesFileLinks) {
    TempFolder dir("walk delete");
    const std::string outside = dir.Folder("outside");
    dir.File("outside\\a.txt", "outside a");
    dir.File("outside\\deep\\b.txt", "outside b");
    const std::string empty = dir.Folder("outside\\empty");
    dir.File("tree\\own.txt", "own");
    ASSERT_TRUE(MakeLink(dir / "tree\\folder link", outside));
    ASSERT_TRUE(MakeLink(dir / "tree\\empty link", empty));
    const Snapshot before = TakeSnapshot(outside);

    // Folder links alone: the tree goes, its links as links.
    EXPECT_TRUE(DeleteFolderTree(dir / "tree"));
    EXPECT_FALSE(Exists(dir / "tree"));
    EXPECT_EQ(before, TakeSnapshot(outside));

    // A file link: refused with a sentence, its target untouched.
    dir.File("tree2\\own.txt", "own");
    ASSERT_TRUE(MakeLink(dir / "tree2\\file link", dir / "outside\\a.txt"));
    std::vector<std::string> refusals;
    EXPECT_FALSE(DeleteFolderTree(dir / "tree2", [&](const std::string& s) { refusals.push_back(s); }));
    EXPECT_EQ(before, TakeSnapshot(outside));
    ASSERT_EQ(1u, refusals.size());
    EXPECT_EQ(0u, refusals[0].find("\r\nFile " + dir / "tree2\\file link" + " is a link to ")) << refusals[0];

    // The folder given is itself a link: only the link goes.
    ASSERT_TRUE(MakeLink(dir / "alias", outside));
    EXPECT_TRUE(DeleteFolderTree(dir / "alias"));
    EXPECT_FALSE(Exists(dir / "alias"));
    EXPECT_EQ(before, TakeSnapshot(outside));
}

// The tree holds both a real "O.txt" and the omega file that narrows to look like it. The delete
// must reach the omega file by its short name. The "O.txt" beside the tree keeps its bytes.
TEST(TreeDelete, ReachesLookAlikeNamesByTheirShortNames) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page holds every name";
    TempFolder dir("walk delete");
    dir.File("tree\\O.txt", "real O");
    WriteWide(dir / "tree", kOmega, "omega");
    dir.File("O.txt", "the O beside the tree");
    EXPECT_TRUE(DeleteFolderTree(dir / "tree"));
    EXPECT_FALSE(Exists(dir / "tree"));
    EXPECT_EQ("the O beside the tree", ReadBytes(dir / "O.txt"));
}

// DeletionHandle opens a file once. FinalPath reads from that handle, and Delete works through the
// same handle; dropping the object without calling Delete leaves the file.
TEST(DeletionHandle, ChecksAndDeletesThroughOneHandle) {
    TempFolder dir("walk deletion");
    const std::string plain = dir.File("plain.txt", "plain");
    const std::string readOnly = dir.File("read only.txt", "ro");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    dir.File("outside\\target.txt", "target");
    ASSERT_TRUE(MakeLink(dir / "link.txt", dir / "outside\\target.txt"));

    {
        DeletionHandle file(plain);
        ASSERT_TRUE(file.Valid());
        EXPECT_TRUE(SamePathText(FinalPathOf(plain), file.FinalPath()));
    }
    EXPECT_EQ("plain", ReadBytes(plain)) << "a handle closed without Delete leaves the file";
    {
        DeletionHandle file(plain);
        // The attributes given replace the file's own before the delete, which lets a read-only,
        // hidden file go as well.
        EXPECT_TRUE(file.Delete(FILE_ATTRIBUTE_ARCHIVE));
    }
    EXPECT_FALSE(Exists(plain));
    {
        DeletionHandle file(readOnly);
        EXPECT_TRUE(file.Delete(FILE_ATTRIBUTE_ARCHIVE)) << "its attributes go first";
    }
    EXPECT_FALSE(Exists(readOnly));

    // Where a link leads is read from the handle that would delete it.
    {
        DeletionHandle file(dir / "link.txt");
        // Windows opens the link itself; Wine opens what it leads to.
        if (file.Valid() && !SamePathText(file.FinalPath(), FinalPathOf(dir.Path()) + L"\\link.txt")) {
            EXPECT_TRUE(SamePathText(FinalPathOf(dir / "outside\\target.txt"), file.FinalPath()));
        }
    }
    EXPECT_EQ("target", ReadBytes(dir / "outside\\target.txt"));

    // A file held open without delete sharing cannot be opened for deletion, and stays.
    const std::string held = dir.File("held.txt", "held");
    // The holder shares reading only, not deletion, so the open for deletion meets a sharing
    // violation.
    HeldOpen hold(held, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(hold.Held());
    DeletionHandle file(held);
    EXPECT_FALSE(file.Valid());
    // GetLastError is read right after the constructor, so the constructor leaves the failed
    // open's error in place. Delete on the invalid handle then returns false.
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_FALSE(file.Delete(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ("held", ReadBytes(held));
    EXPECT_EQ(L"", DeletionHandle("").FinalPath());
}

// The test sees through links: a link to the source counts, and so does a path below the link that
// does not exist yet. Letter case does not matter. The source's parent is not inside it. Through a
// drive letter mapped to the temp folder, the same folder is recognised whether the letter is on
// the source side or the destination side.
TEST(DestinationInsideSource, SeesTheSameFolderUnderAnotherName) {
    TempFolder dir("walk same");
    const std::string source = dir.Folder("Source");
    dir.Folder("Source\\sub");
    dir.Folder("elsewhere");
    ASSERT_TRUE(MakeLink(dir / "alias", source));

    EXPECT_TRUE(DestinationWithinSource(source, dir / "alias")) << "a link to the source";
    EXPECT_TRUE(DestinationWithinSource(source, dir / "alias\\sub\\not yet")) << "below a link, not yet made";
    EXPECT_TRUE(DestinationWithinSource(source, dir / "SOURCE\\Sub")) << "another letter case";
    EXPECT_FALSE(DestinationWithinSource(source, dir / "elsewhere\\x"));
    EXPECT_FALSE(DestinationWithinSource(source, dir.Path()));

    MappedDrive drive(dir.Path());
    ASSERT_NE(0, drive.Letter());
    EXPECT_TRUE(DestinationWithinSource(source, drive.Drive() + "\\Source\\sub")) << "through a drive letter";
    EXPECT_TRUE(DestinationWithinSource(drive.Drive() + "\\Source", source + "\\new"));
    EXPECT_FALSE(DestinationWithinSource(source, drive.Drive() + "\\elsewhere"));
}

}  // namespace
