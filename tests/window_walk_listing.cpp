// A folder whose listing breaks off before its end (a share that goes away, a disk that fails to be
// read): through the real main window, the run logs the folder as not read and counts the error,
// and what the listing did not reach stays where it is; the search's totals count as incomplete.
#include "window_walk_fixture.h"

#include "Stampname.h"
#include "Walkutil.h"

#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

constexpr int kFiles = 10;
// The listing gives ".", then "..", then three files, and breaks off at its fifth look for more.
constexpr unsigned kBreaksAt = 5;
constexpr int kReached = 3;
constexpr DWORD kBroken = ERROR_NETNAME_DELETED;

struct BrokenCase {
    const char* name;
    TOperation op;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenListing : public RunTest {
protected:
    void TearDown() override {
        SetListingFailure(0, 0);
        RunTest::TearDown();
    }

    void Lay() {
        for (int i = 0; i < kFiles; ++i) dir.File("src\\f" + std::to_string(i) + ".bin", "file " + std::to_string(i));
    }
};

class BrokenWalk : public BrokenListing, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenWalk, TheFolderIsReportedNotReadAndWhatWasNotReachedStays) {
    const TOperation op = GetParam().op;
    Lay();
    const Snapshot before = TakeSnapshot(dir / "src");
    Prepare(op, {dir / "src"}, dir / "out");
    ASSERT_EQ(Win->FFoundFiles, kFiles);
    SetListingFailure(kBreaksAt, kBroken);

    Begin();

    const std::string log = WalkLog();
    const std::string sentence =
        "\r\nBecause " + LastErrorText(kBroken) + " So failed to read folder " + dir / "src" + "!";
    EXPECT_NE(log.find(sentence), std::string::npos) << log;
    const Report report = LastReport();
    EXPECT_EQ(report.copied, kReached);
    EXPECT_EQ(report.errors, 1) << log;
    // What the walk reached was treated; the rest lies where it was, untouched.
    const Snapshot left = TakeSnapshot(dir / "src");
    const Snapshot copied = TakeSnapshot(dir / "out\\src");
    if (op == opCopy) {
        EXPECT_EQ(left, before);
        EXPECT_EQ(copied.size(), size_t(kReached));
    } else {
        EXPECT_EQ(left.size(), size_t(kFiles - kReached)) << "the folder stays with what was not reached";
        for (const auto& file : left) EXPECT_EQ(before.at(file.first), file.second) << file.first;
        EXPECT_EQ(Count(log, " may be being used or not empty, so failed to be deleted!"), 1) << log;
    }
    if (op == opCut) {
        EXPECT_EQ(copied.size(), size_t(kReached));
        for (const auto& file : copied) EXPECT_EQ(left.count(file.first), 0u) << file.first << " was moved";
    }
}

INSTANTIATE_TEST_SUITE_P(EachOperation, BrokenWalk,
                         testing::Values(BrokenCase{"copy", opCopy}, BrokenCase{"cut", opCut},
                                         BrokenCase{"delete", opDelete}),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(BrokenListing, ASearchThatListedAFolderInPartHasIncompleteTotals) {
    Lay();
    Choose(opCopy);
    AddSources({dir / "src"});
    SetListingFailure(kBreaksAt, kBroken);
    Search();
    EXPECT_EQ(Win->FFoundFiles, kReached);
    EXPECT_TRUE(Win->FStopSearch) << "the totals are not all there is";
    EXPECT_TRUE(Win->dtp1->Enabled()) << "the time window stays the user's, as after a stopped search";

    // The next search that lists the folder to its end has complete totals again.
    Search();
    EXPECT_EQ(Win->FFoundFiles, kFiles);
    EXPECT_FALSE(Win->FStopSearch);
}

}  // namespace
