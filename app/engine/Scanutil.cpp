/*
 * Works out the filter controls' values without a window: extension entries, time entries and the
 * integer keys that stand for them, two-second steps of file times, size bounds and their
 * breakdown, arrow-key stepping and key tests. The sorted sets kept through InsertOnce hold the
 * entries and keys the search has already listed.
 */
#include "Scanutil.h"

#include "Masks.h"

#include <algorithm>

namespace {

const char kTimeEntryFormat[] = "yyyy-mm-dd hh:nn:ss";

constexpr int64_t kMiB = 1048576;
constexpr int64_t kKiB = 1024;

template <class T>
bool InsertSorted(std::vector<T>& sorted, const T& value) {
    // lower_bound gives the first element not below the value, so an equal element there means the
    // value is present, and inserting at that spot keeps the vector ascending: [1, 5, 9] takes 7
    // between 5 and 9 and refuses 5.
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), value);
    if (at != sorted.end() && *at == value) return false;
    sorted.insert(at, value);
    return true;
}

}  // namespace

// ---- List entries ----

std::string ExtensionEntry(const std::string& name) {
    std::string ext = ExtOf(name);
    if (ext.empty()) return ".";
    // Letters beyond ASCII need the code page's rules; ASCII ones lower-case alike in every code page.
    for (char& c : ext) {
        // ASCII letters lowered before this byte stay the same under the code page's rules, so
        // handing over the partly lowered text gives the result the whole text would give.
        if (static_cast<unsigned char>(c) >= 0x80) return AnsiLowerCase(ext);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

std::string TimeEntryText(TDateTime value) { return FormatDateTime(kTimeEntryFormat, value); }

bool ReadTimeEntry(const std::string& text, TDateTime& value) {
    return TryStrToDateTimeFmt(kTimeEntryFormat, text, value);
}

int64_t TimeKey(TDateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, ms);
    // Month is below 16 and day below 32, so date = year*512 + month*32 + day keeps calendar
    // order; 2024-03-05 gives 1036389. Milliseconds are dropped, as the entry text drops them.
    const int64_t date = (static_cast<int64_t>(year) * 16 + month) * 32 + day;
    return date * SecsPerDay + hour * 3600 + minute * 60 + second;
}

std::string TimeKeyText(int64_t key) {
    const int64_t date = key / SecsPerDay;
    const int second = static_cast<int>(key % SecsPerDay);
    TDateTime day = 0, time = 0;
    // This undoes the packing in TimeKey; a key whose day or month no calendar date has fails to
    // encode and gives "".
    const int year = static_cast<int>(date / 512), month = static_cast<int>(date / 32 % 16);
    if (!TryEncodeDate(year, month, static_cast<int>(date % 32), day) ||
        !TryEncodeTime(second / 3600, second / 60 % 60, second % 60, 0, time))
        return std::string();
    return TimeEntryText(ComposeDateTime(day, time));
}

uint64_t TwoSecondStep(const FILETIME& fileTime) {
    // A FILETIME counts 100 ns ticks, and 20000000 ticks make 2 s: 39999999 ticks (just under 4 s)
    // lie in step 1.
    const uint64_t ticks = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    return ticks / 20000000;  // 100 ns ticks
}

bool InsertOnce(std::vector<std::string>& sorted, const std::string& value) { return InsertSorted(sorted, value); }

bool InsertOnce(std::vector<int64_t>& sorted, int64_t value) { return InsertSorted(sorted, value); }

// ---- Size bounds ----

int64_t SizeTextValue(const std::string& text) {
    long long value = 0;
    return TryStrToInt64(text, value) ? value : 0;
}

std::string SizeBreakdownText(int64_t value) {
    // 1573889 gives "= 1M 513K 1B": 1048576 + 513*1024 + 1.
    return "= " + IntToStr(value / kMiB) + "M " + IntToStr(value % kMiB / kKiB) + "K " + IntToStr(value % kKiB) + "B";
}

int64_t SizeUnitFactor(const std::string& unit) {
    if (unit == "KB") return kKiB;
    if (unit == "MB") return kMiB;
    if (unit == "GB") return 1073741824;
    return 1;
}

int64_t SizeBound(int64_t value, int64_t factor) {
    // The product is taken unsigned so that overflow wraps as a defined result: 9000000000 times
    // the GB factor passes 2^63 and comes back negative.
    const int64_t bound = static_cast<int64_t>(static_cast<uint64_t>(value) * static_cast<uint64_t>(factor));
    return bound < 0 ? kNegativeSizeBound : bound;
}

// ---- Keys of the filter controls ----

int64_t SizeStep(TShiftState shift) {
    // Shift is tested first, so Shift+Ctrl steps by 1048576.
    if (shift & ssShift) return kMiB;
    if (shift & ssCtrl) return kKiB;
    return 1;
}

bool StepSizeValue(int64_t value, WORD key, TShiftState shift, int64_t& result) {
    const int64_t step = SizeStep(shift);
    int64_t next = 0;
    if (key == VK_DOWN) {
        // The builtin returns true when the subtraction overflows; 500 with Ctrl gives -524, which
        // clamps to 0.
        result = __builtin_sub_overflow(value, step, &next) || next < 0 ? 0 : next;
        return true;
    }
    if (key == VK_UP) {
        // Up from kNoSizeLimit overflows and gives kSteppedPastTop, and so does a negative value
        // that stays negative after the step.
        result = __builtin_add_overflow(value, step, &next) || next < 0 ? kSteppedPastTop : next;
        return true;
    }
    return false;
}

bool SizeKeyPasses(char key) { return (key >= '0' && key <= '9') || key == '\b'; }

bool KeyAppliesMasks(WORD key) {
    switch (key) {
        case VK_RETURN:
        case VK_OEM_1:       // ;
        case VK_OEM_COMMA:   // ,
        case VK_OEM_PERIOD:  // .
        case VK_OEM_2:       // /
        case VK_OEM_5:       // backslash
            return true;
        default:
            return false;
    }
}
