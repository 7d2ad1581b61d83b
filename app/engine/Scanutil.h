// What the search and the filter controls work out without a window: the entries of the extension
// list and of the lists of times, the breakdown of a size bound, the arithmetic of the size edits,
// the keys they react to, and the small sorted sets with which the search remembers what it listed.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Days after now at which the open end of the time window lies (about 143.8 years ahead).
constexpr int kFarFutureDays = 52533;
// The upper size bound when none is set: the largest 64-bit value.
constexpr int64_t kNoSizeLimit = 0x7FFFFFFFFFFFFFFF;
// What a negative size bound becomes.
constexpr int64_t kNegativeSizeBound = 0x0FFFFFFFFFFFFFFF;
// What stepping a size edit up past the 64-bit range gives.
constexpr int64_t kSteppedPastTop = 0x07FFFFFFFFFFFFFF;

// ---- List entries ----

// A file name's entry in the extension list: its extension (from the last dot, the dot included)
// lower-cased in the system's code page; "." when the name has no dot.
std::string ExtensionEntry(const std::string& name);

// A date-time value as the lists of times show it: "YYYY-MM-DD HH:NN:SS", each colon written as the
// system's time separator.
std::string TimeEntryText(TDateTime value);
// Reads such a text back into the value it shows; false when the text is not of that form.
bool ReadTimeEntry(const std::string& text, TDateTime& value);

// The second that a date-time value shows as a time entry, as a number: two values have one key
// exactly when TimeEntryText writes one text for them. Keys sort as the times they stand for.
int64_t TimeKey(TDateTime value);
// The time entry of a key: TimeEntryText of every value with that key.
std::string TimeKeyText(int64_t key);

// The 2-second step of UTC in which a file time lies. Two file times in one step have one
// modification time (FileTimeToModTime): the local offset that the conversion applies is a whole
// number of minutes, and the conversion cuts to the even second below.
uint64_t TwoSecondStep(const FILETIME& fileTime);

// Puts a value into an ascending vector unless it is there; true when it was not there before.
bool InsertOnce(std::vector<std::string>& sorted, const std::string& value);
bool InsertOnce(std::vector<int64_t>& sorted, int64_t value);

// ---- Size bounds ----

// The text of a size edit as a decimal 64-bit signed count; 0 when it does not read as one (the
// empty text included).
int64_t SizeTextValue(const std::string& text);

// The bound shown in MiB, KiB and bytes: "= " v/1048576 "M " (v%1048576)/1024 "K " v%1024 "B", each
// division truncating toward zero and each remainder keeping the sign of v ("= 0M 0K -5B" for -5).
std::string SizeBreakdownText(int64_t value);

// Bytes per unit for an entry of a unit list: "B" 1, "KB" 1024, "MB" 1048576, "GB" 1073741824;
// 1 for any other text.
int64_t SizeUnitFactor(const std::string& unit);

// The bound a size edit sets: the value times the unit's factor, as 64-bit arithmetic wraps it; a
// negative result becomes kNegativeSizeBound.
int64_t SizeBound(int64_t value, int64_t factor);

// ---- Keys of the filter controls ----

// The step of an arrow key in a size edit: 1048576 with Shift (which wins), else 1024 with Ctrl,
// else 1; Alt plays no part.
int64_t SizeStep(TShiftState shift);

// The value after an arrow key in a size edit: Down (VK_DOWN) subtracts the step, and a result below
// zero or past the 64-bit range gives 0; Up (VK_UP) adds it, and a result below zero or past the
// range gives kSteppedPastTop. False, with `result` untouched, for every other key.
bool StepSizeValue(int64_t value, WORD key, TShiftState shift, int64_t& result);

// Characters that typing may put into a size edit: the digits and backspace.
bool SizeKeyPasses(char key);

// Keys whose release applies the mask text to the extension checks: Enter and the keys that a US
// layout labels ; , . / and \ (virtual keys 13, 186, 188, 190, 191, 220).
bool KeyAppliesMasks(WORD key);
