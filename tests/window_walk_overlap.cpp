// Sources and a destination that overlap on disk however they are spelt: a drive letter that stands
// for a folder inside a source, given as the destination or below it; the walk never reads back what
// it has just written into the tree it reads.
#include "window_walk_fixture.h"

#include "Walkutil.h"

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
