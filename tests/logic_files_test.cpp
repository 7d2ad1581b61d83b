// Facts about files on disk (modification time, 64-bit size) and stamped free names.
#include "Filetests.h"
#include "Stampname.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace {

using namespace test_support;

// Builds a moment from whole fields with zero milliseconds, joining a date part and a time part,
// so every expected value in the tables lies on a whole second.
TDateTime At(int year, int month, int day, int hour, int minute, int second) {
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, 0));
}

// ---------------------------------------------------------------------------------------------------
// Sizes

TEST(MakeInt64, CombinesUnsignedHalves) {
    // Each row gives the high and low 32-bit halves and the value they must form, high times 2^32
    // plus low: 1 and 1073741824 give 4294967296 + 1073741824 = 5368709120. The last row checks
    // the largest positive value, INT64_MAX.
    const struct {
        uint32_t high, low;
        int64_t value;
    } cases[] = {
        {0, 0, 0},
        {0, 0xFFFFFFFFu, 4294967295LL},
        {0, 3221225472u, 3221225472LL},  // 3 GiB: the low half alone is above 2^31
        {1, 0, 4294967296LL},
        {1, 1073741824u, 5368709120LL},  // 5 GiB
        {0x7FFFFFFFu, 0xFFFFFFFFu, INT64_MAX},
    };
    // The halves are printed with a failure so the row can be found.
    for (const auto& c : cases) EXPECT_EQ(MakeInt64(c.high, c.low), c.value) << c.high << ":" << c.low;
}

TEST(GetFileSize64, ReadsEntriesOfEverySize) {
    TempFolder dir{"logic_files"};
    WriteBytes(dir / "small.txt", "12345");
    WriteBytes(dir / "empty.txt", "");
    // Files of 3 GiB and 5 GiB: the first needs its low half read as unsigned, the second needs
    // the high half as well.
    MakeSparseFile(dir / "three.bin", 3221225472LL);
    MakeSparseFile(dir / "five.bin", 5368709120LL);
    ASSERT_TRUE(CreateDirectoryA((dir / "sub").c_str(), nullptr));

    EXPECT_EQ(GetFileSize64(dir / "small.txt"), 5);
    EXPECT_EQ(GetFileSize64(dir / "empty.txt"), 0);
    EXPECT_EQ(GetFileSize64(dir / "three.bin"), 3221225472LL);
    EXPECT_EQ(GetFileSize64(dir / "five.bin"), 5368709120LL);
    // A folder reports size 0, unlike a missing entry, a wildcard or an empty path, which report
    // -1.
    EXPECT_EQ(GetFileSize64(dir / "sub"), 0);
    EXPECT_EQ(GetFileSize64(dir / "missing.txt"), -1);
    EXPECT_EQ(GetFileSize64(dir / "*.bin"), -1);  // a wildcard names no one file
    EXPECT_EQ(GetFileSize64(""), -1);
}

// ---------------------------------------------------------------------------------------------------
// Modification times

TEST(GetFileModTime, CutsToTheEvenSecondBelowInLocalTime) {
    TempFolder dir{"logic_files"};
    const std::string file = dir / "a.txt";
    WriteBytes(file, "x");
    // Each row pairs a local write time with the expected result, the even second at or below it:
    // 10:15:31.000 and 10:15:31.999 both give 10:15:30, and 23:59:59.900 gives 23:59:58.
    const struct {
        SYSTEMTIME written;
        TDateTime expected;
    } cases[] = {
        {LocalTime(2010, 11, 2, 10, 15, 31, 0), At(2010, 11, 2, 10, 15, 30)},
        {LocalTime(2010, 11, 2, 10, 15, 30, 999), At(2010, 11, 2, 10, 15, 30)},
        {LocalTime(2010, 11, 2, 10, 15, 31, 999), At(2010, 11, 2, 10, 15, 30)},
        {LocalTime(2000, 2, 29, 23, 59, 59, 900), At(2000, 2, 29, 23, 59, 58)},
        {LocalTime(1980, 1, 1, 0, 0, 1, 0), At(1980, 1, 1, 0, 0, 0)},
        {LocalTime(2107, 12, 31, 23, 59, 59, 0), At(2107, 12, 31, 23, 59, 58)},
        // Outside the MS-DOS range the value is cut the same way, directly.
        {LocalTime(1975, 6, 15, 12, 0, 3, 500), At(1975, 6, 15, 12, 0, 2)},
        {LocalTime(2150, 1, 1, 8, 30, 1, 0), At(2150, 1, 1, 8, 30, 0)},
    };
    for (const auto& c : cases) {
        // One file is rewritten for each row, so every case reads back the time just set.
        SetLocalWriteTime(file, c.written);
        // Comparing formatted texts first shows readable times with milliseconds on failure; the
        // double comparison then checks the value exactly.
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", GetFileModTime(file)),
                  FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.expected));
        EXPECT_DOUBLE_EQ(GetFileModTime(file), c.expected);
    }
}

TEST(GetFileModTime, FolderHasItsEntrysTime) {
    TempFolder dir{"logic_files"};
    const std::string folder = dir / "sub";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    SetLocalWriteTime(folder, LocalTime(2005, 5, 5, 5, 5, 5, 0));
    // 05:05:05 on a folder cuts to 05:05:04, as it would for a file.
    EXPECT_DOUBLE_EQ(GetFileModTime(folder), At(2005, 5, 5, 5, 5, 4));
}

TEST(GetFileModTime, MissingPathGivesTheCurrentTime) {
    TempFolder dir{"logic_files"};
    // A missing path has no time of its own, so the result can only be checked to lie between two
    // readings of the clock taken around the call.
    const TDateTime before = Now();
    const TDateTime value = GetFileModTime(dir / "missing.txt");
    const TDateTime after = Now();
    EXPECT_LE(before, value);
    EXPECT_LE(value, after);
}

TEST(FileTimeToModTime, ListingsAndLookUpsAgree) {
    TempFolder dir{"logic_files"};
    const std::string file = dir / "b.txt";
    WriteBytes(file, "x");
    SetLocalWriteTime(file, LocalTime(2012, 7, 8, 9, 10, 11, 123));
    WIN32_FIND_DATAA entry;
    // Only the first entry matching the pattern is needed, so the search is closed at once; in the
    // fresh folder the pattern meets only b.txt.
    HANDLE search = FindFirstFileA((dir / "*.txt").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    // A listing's raw write time goes through the same cut: 09:10:11.123 gives 09:10:10, the same
    // value as a look-up by path.
    EXPECT_DOUBLE_EQ(FileTimeToModTime(entry.ftLastWriteTime), At(2012, 7, 8, 9, 10, 10));
    EXPECT_DOUBLE_EQ(FileTimeToModTime(entry.ftLastWriteTime), GetFileModTime(file));
}

// ---------------------------------------------------------------------------------------------------
// Stamped names

TEST(FormatNameStamp, TwoDigitFieldsWithUnderscores) {
    EXPECT_EQ(FormatNameStamp(At(2010, 11, 2, 14, 5, 9)), "2010_11_02_14_05_09");
    EXPECT_EQ(FormatNameStamp(At(2023, 1, 1, 0, 0, 0)), "2023_01_01_00_00_00");
    // Milliseconds are dropped, not rounded: 23:59:59.999 still shows 59 seconds.
    EXPECT_EQ(FormatNameStamp(ComposeDateTime(EncodeDate(1999, 12, 31), EncodeTime(23, 59, 59, 999))),
              "1999_12_31_23_59_59");
}

// Each test gets a fresh folder and a fixed moment, so the stamp in every expected name is
// 2010_11_02_14_05_09.
class StampedName : public testing::Test {
protected:
    TempFolder dir{"logic_files"};
    const TDateTime now = At(2010, 11, 2, 14, 5, 9);
};

TEST_F(StampedName, FreeNameGetsTagAndStampBeforeTheExtension) {
    WriteBytes(dir / "report.txt", "old");
    EXPECT_EQ(MakeStampedName(dir / "report.txt", "_Renamed_At_", now),
              dir / "report_Renamed_At_2010_11_02_14_05_09.txt");
    EXPECT_EQ(MakeStampedName(dir / "README", "_Copied_At_", now), dir / "README_Copied_At_2010_11_02_14_05_09");
    EXPECT_EQ(MakeStampedName(dir / "a.tar.gz", "_Copied_At_", now), dir / "a.tar_Copied_At_2010_11_02_14_05_09.gz");
    EXPECT_EQ(MakeStampedName(dir / ".profile", "_Copied_At_", now), dir / "_Copied_At_2010_11_02_14_05_09.profile");
    // A folder's dot counts only in the last component.
    EXPECT_EQ(MakeStampedName(dir / "v1.2\\notes", "_Copied_At_", now),
              dir / "v1.2\\notes_Copied_At_2010_11_02_14_05_09");
    EXPECT_EQ(MakeStampedName(dir / "photos.old", "_Old_Saved_At_", now),
              dir / "photos_Old_Saved_At_2010_11_02_14_05_09.old");
}

// When the stamped name is taken by a file, _(n) goes before the extension with the lowest free n
// from 1: with (1) and (2) taken, the result is (3).
TEST_F(StampedName, TakenFilesAddARunningNumber) {
    WriteBytes(dir / "report_Renamed_At_2010_11_02_14_05_09.txt", "1");
    EXPECT_EQ(MakeStampedName(dir / "report.txt", "_Renamed_At_", now),
              dir / "report_Renamed_At_2010_11_02_14_05_09_(1).txt");
    WriteBytes(dir / "report_Renamed_At_2010_11_02_14_05_09_(1).txt", "2");
    WriteBytes(dir / "report_Renamed_At_2010_11_02_14_05_09_(2).txt", "3");
    EXPECT_EQ(MakeStampedName(dir / "report.txt", "_Renamed_At_", now),
              dir / "report_Renamed_At_2010_11_02_14_05_09_(3).txt");
    // Another tag or another second is free again.
    EXPECT_EQ(MakeStampedName(dir / "report.txt", "_Copied_At_", now),
              dir / "report_Copied_At_2010_11_02_14_05_09.txt");
    EXPECT_EQ(MakeStampedName(dir / "report.txt", "_Renamed_At_", At(2010, 11, 2, 14, 5, 10)),
              dir / "report_Renamed_At_2010_11_02_14_05_10.txt");
}

// Only a file occupying the stamped name forces a number; a folder of that name leaves the plain
// stamped name in use.
TEST_F(StampedName, ATakenFolderDoesNotCount) {
    ASSERT_TRUE(CreateDirectoryA((dir / "data_New_Copied_At_2010_11_02_14_05_09").c_str(), nullptr));
    EXPECT_EQ(MakeStampedName(dir / "data", "_New_Copied_At_", now), dir / "data_New_Copied_At_2010_11_02_14_05_09");
    // A file taking the name does.
    WriteBytes(dir / "data_Copied_At_2010_11_02_14_05_09", "");
    EXPECT_EQ(MakeStampedName(dir / "data", "_Copied_At_", now), dir / "data_Copied_At_2010_11_02_14_05_09_(1)");
}

// ---------------------------------------------------------------------------------------------------
// Error texts

TEST(LastErrorText, SystemTextKeepsItsLineBreak) {
    // The system's message for the code must mention disk full in any case of letters and end with
    // its line break.
    const std::string text = LastErrorText(ERROR_DISK_FULL);
    EXPECT_NE(LowerCase(text).find("disk full"), std::string::npos) << text;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
}

TEST(LastErrorText, CodeWithoutTextGivesTheStandIn) {
    // A code the system has no message for gives this fixed text.
    EXPECT_EQ(LastErrorText(0x20001234), " Sorry, cannot find this error info. ");
}

TEST(LastErrorText, ReadsTheThreadsLastError) {
    // Without an argument, the text is for the calling thread's last error as set by SetLastError.
    SetLastError(ERROR_REQUEST_ABORTED);
    EXPECT_EQ(LastErrorText(), LastErrorText(ERROR_REQUEST_ABORTED));
    EXPECT_NE(LastErrorText(ERROR_REQUEST_ABORTED), LastErrorText(ERROR_DISK_FULL));
    SetLastError(0x20001234);
    EXPECT_EQ(LastErrorText(), " Sorry, cannot find this error info. ");
}

}  // namespace
