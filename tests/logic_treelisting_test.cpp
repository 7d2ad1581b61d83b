// The folder lister on its own thread: the entries of a tree in exactly the order a depth-first walk
// on one thread meets them, however little it may list ahead; folders that cannot be listed, links
// back into the walk and a root that is not there; and its thread ends with it wherever it stands.
#include "Treelisting.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_support;

namespace {

// What a walk meets, as text: "F name size", "E path", "L", "O".
std::string Step(TreeItem::Kind kind, const std::string& name = std::string(), int64_t size = 0) {
    switch (kind) {
        case TreeItem::File:
            return "F " + name + " " + std::to_string(size);
        case TreeItem::Enter:
            return "E " + name;
        case TreeItem::Leave:
            return "L";
        default:
            return "O";
    }
}

// The walk as one thread makes it, entry by entry, with the listing of the walk's helpers: what
// the lister must give, in this order.
void SerialWalk(const std::string& folder, std::vector<std::string>& steps) {
    steps.push_back(Step(TreeItem::Enter, folder));
    FolderListing listing(folder);
    FolderEntry entry;
    while (listing.Next(entry)) {
        if (!entry.IsFolder())
            steps.push_back(Step(TreeItem::File, entry.filterName, entry.size));
        else if (entry.IsDots() || entry.IsLink())  // the trees here hold links only back into themselves
            steps.push_back(Step(TreeItem::Other));
        else
            SerialWalk(folder + "\\" + entry.name, steps);
    }
    steps.push_back(Step(TreeItem::Leave));
}

std::vector<std::string> Listed(TreeListing& listing, size_t most = SIZE_MAX) {
    std::vector<std::string> steps;
    TreeItem item;
    while (steps.size() < most && listing.Next(item)) steps.push_back(Step(item.kind, item.name, item.size));
    return steps;
}

// A tree of nested folders, files of several sizes, empty folders and a folder that cannot be
// listed (its listing pattern is too long for the system's calls) between listed ones.
class TreeListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int top = 0; top < 6; ++top) {
            const std::string t = "top" + std::to_string(top);
            for (int i = 0; i < 40; ++i) dir.File(t + "\\f" + std::to_string(i) + ".txt", std::string(top + i, 'x'));
            for (int sub = 0; sub < 3; ++sub) {
                const std::string s = t + "\\sub" + std::to_string(sub);
                dir.Folder(s + "\\empty");
                for (int i = 0; i < 7; ++i) dir.File(s + "\\g" + std::to_string(i) + ".log", std::string(i, 'y'));
            }
        }
        dir.File("top2\\" + std::string(120, 'd') + "\\file.bin", "z");
        const std::string deep = "top2\\" + std::string(120, 'd');
        ASSERT_TRUE(RunHost("mkdir -p " + Quoted(HostName(dir / deep) + "/" + std::string(120, 'e'))));
        dir.File("top4\\last.txt", "last");
    }

    TempFolder dir{"tree listing"};
};

TEST_F(TreeListingTest, GivesTheEntriesInTheOrderOfAWalkOnOneThreadHoweverFarItListsAhead) {
    std::vector<std::string> serial;
    SerialWalk(dir.Path(), serial);
    ASSERT_GT(serial.size(), 512u);  // more than two batches
    // Items of a folder too deep to list: entered and left with nothing between.
    const std::string deep = dir / ("top2\\" + std::string(120, 'd') + "\\" + std::string(120, 'e'));
    bool deepEmpty = false;
    for (size_t i = 0; i + 1 < serial.size(); ++i) deepEmpty |= serial[i] == "E " + deep && serial[i + 1] == "L";
    ASSERT_TRUE(deepEmpty) << "the tree has no folder that cannot be listed";

    for (const size_t bound : {size_t(1), size_t(3), size_t(255), size_t(257), TreeListing::kDefaultBound}) {
        TreeListing listing(dir.Path(), bound);
        EXPECT_EQ(serial, Listed(listing)) << "listing ahead by at most " << bound;
        TreeItem after;
        EXPECT_FALSE(listing.Next(after)) << "more after the root's end";
    }
}

TEST_F(TreeListingTest, ARootThatIsNotThereIsEnteredAndLeft) {
    for (const std::string& root : {dir / "not here", dir / "top0\\f0.txt", dir.Path() + "\\" + std::string(270, 'x')}) {
        TreeListing listing(root);
        EXPECT_EQ((std::vector<std::string>{"E " + root, "L"}), Listed(listing)) << root;
    }
}

TEST_F(TreeListingTest, ALinkBackIntoTheWalkIsNotEnteredAndOneElsewhereIs) {
    TempFolder elsewhere("tree listing elsewhere");
    elsewhere.File("far.txt", "far");
    ASSERT_TRUE(MakeLink(dir / "top1\\sub0\\up", dir / "top1"));
    ASSERT_TRUE(MakeLink(dir / "top1\\away", elsewhere.Path()));
    TreeListing listing(dir / "top1");
    const std::vector<std::string> steps = Listed(listing);
    int enteredAway = 0, enteredUp = 0, others = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        enteredAway += steps[i] == "E " + dir / "top1\\away";
        enteredUp += steps[i].find("\\up") != std::string::npos;
        if (steps[i] == "E " + dir / "top1\\away") {
            EXPECT_EQ("F far.txt 3", steps.at(i + 3));  // after . and ..
        }
        others += steps[i] == "O";
    }
    EXPECT_EQ(1, enteredAway);
    EXPECT_EQ(0, enteredUp);
    // Dots of the folder, its 3 subfolders, their empty folders and the link elsewhere, and the link back.
    EXPECT_EQ(2 * (1 + 3 + 3 + 1) + 1, others);
    ASSERT_TRUE(RemoveFolderLink(dir / "top1\\sub0\\up"));
    ASSERT_TRUE(RemoveFolderLink(dir / "top1\\away"));
}

TEST_F(TreeListingTest, ItsThreadEndsWithItWhereverItStands) {
    const int before = ThreadsOfThisProcess();
    ASSERT_GT(before, 0);
    for (const size_t taken : {size_t(0), size_t(1), size_t(50), size_t(400)}) {
        {
            TreeListing listing(dir.Path(), 16);  // waiting for room after 16 entries
            EXPECT_EQ(taken, Listed(listing, taken).size());
            EXPECT_EQ(before + 1, ThreadsOfThisProcess()) << "no thread lists, taken " << taken;
        }
        EXPECT_EQ(before, ThreadsOfThisProcess()) << "a lister outlived its listing, taken " << taken;
    }
}

}  // namespace
