// TStringList: an ordered list of 8-bit text lines, optionally kept sorted, with a pointer per line.
#include "StringList.h"

#include "Handles.h"

#include <algorithm>
#include <numeric>

void TStringList::CheckIndex(int index) const {
    // Valid indexes run from 0 to Count() - 1; any other throws before the vectors are touched.
    if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TStringList::CheckUnsorted() const {
    // A sorted list refuses operations that place a line at a chosen index or change it in place.
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
}

int TStringList::Compare(const std::string& a, const std::string& b) const {
    // The one ordering for sorting, Find and duplicate checks; SetCaseSensitive re-sorts when it
    // changes.
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

const std::string& TStringList::Strings(int index) const {
    CheckIndex(index);
    return strings_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::string& s) {
    // A sorted list refuses first, as a new text could break its order; the index is checked
    // after.
    CheckUnsorted();
    CheckIndex(index);
    strings_[static_cast<size_t>(index)] = s;
}

void* TStringList::Objects(int index) const {
    CheckIndex(index);
    return objects_[static_cast<size_t>(index)];
}

void TStringList::PutObject(int index, void* object) {
    CheckIndex(index);
    objects_[static_cast<size_t>(index)] = object;
}

// No checks: callers validate index; strings_ and objects_ always grow together.
void TStringList::InsertAt(int index, const std::string& s, void* object) {
    strings_.insert(strings_.begin() + index, s);
    objects_.insert(objects_.begin() + index, object);
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, void* object) {
    // An unsorted list appends.
    int index = Count();
    if (sorted_) {
        int found;
        // Find's binary search spots a duplicate; dupIgnore returns the existing line's index
        // without adding, and any setting other than dupIgnore or dupError adds it.
        if (Find(s, found)) {
            if (duplicates_ == dupIgnore) return found;
            if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
        }
        // After every line that compares equal, so equal lines keep the order they came in.
        const auto at =
            std::upper_bound(strings_.begin(), strings_.end(), s,
                             [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
        // After every equal line: adding "b" to {"a", "b", "c"} puts it at 2.
        index = static_cast<int>(at - strings_.begin());
    }
    InsertAt(index, s, object);
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    // Each line goes through AddObject, so a sorted receiving list places and filters it as Add
    // does.
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.strings_[static_cast<size_t>(i)], other.objects_[static_cast<size_t>(i)]);
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, void* object) {
    CheckUnsorted();
    // Count() itself is allowed and appends.
    if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
    InsertAt(index, s, object);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    strings_.erase(strings_.begin() + index);
    objects_.erase(objects_.begin() + index);
}

void TStringList::Clear() {
    strings_.clear();
    objects_.clear();
}

void TStringList::Exchange(int a, int b) {
    CheckUnsorted();
    CheckIndex(a);
    CheckIndex(b);
    std::swap(strings_[static_cast<size_t>(a)], strings_[static_cast<size_t>(b)]);
    std::swap(objects_[static_cast<size_t>(a)], objects_[static_cast<size_t>(b)]);
}

int TStringList::IndexOf(const std::string& s) const {
    // An exact byte match, whatever caseSensitive_ says; the first match or -1.
    const auto it = std::find(strings_.begin(), strings_.end(), s);
    return it == strings_.end() ? -1 : static_cast<int>(it - strings_.begin());
}

int TStringList::IndexOfText(const std::string& s) const {
    for (size_t i = 0; i < strings_.size(); ++i)
        if (AnsiCompareText(strings_[i], s) == 0) return static_cast<int>(i);
    return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
    const auto at = std::lower_bound(strings_.begin(), strings_.end(), s,
                                     [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
    // index is set even when nothing matches: where s would go, 1 for "b" in {"a", "c"}.
    index = static_cast<int>(at - strings_.begin());
    return at != strings_.end() && Compare(*at, s) == 0;
}

void TStringList::SetSorted(bool sorted) {
    // Sorts only on the change from unsorted to sorted; turning sorting off leaves the order as it
    // is.
    if (sorted && !sorted_) {
        sorted_ = true;
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == caseSensitive_) return;
    caseSensitive_ = caseSensitive;
    // A sorted list re-sorts under the new comparison so Find and AddObject stay correct.
    if (sorted_) Sort();
}

void TStringList::Sort() {
    // Sorts an index so that each line keeps its pointer; equal lines keep their order.
    std::vector<size_t> order(strings_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return Compare(strings_[a], strings_[b]) < 0; });
    std::vector<std::string> strings;
    std::vector<void*> objects;
    strings.reserve(order.size());
    objects.reserve(order.size());
    for (size_t i : order) {
        // Moving out is harmless, as strings_ is replaced by the swap below.
        strings.push_back(std::move(strings_[i]));
        objects.push_back(objects_[i]);
    }
    strings_.swap(strings);
    objects_.swap(objects);
}

std::string TStringList::Text() const {
    size_t total = 0;
    // Two bytes per line for CR LF, so the text is built with one allocation; every line, the last
    // included, ends with CR LF.
    for (const std::string& s : strings_) total += s.size() + 2;
    std::string text;
    text.reserve(total);
    for (const std::string& s : strings_) {
        text += s;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(const std::string& text) {
    Clear();
    size_t start = 0;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        // CR LF, a lone CR and a lone LF each end a line: "a\r\nb\nc" gives a, b and c.
        if (c == '\r' || c == '\n') {
            strings_.push_back(text.substr(start, i - start));
            objects_.push_back(nullptr);
            // CR LF counts as one break, so no empty line comes between.
            i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A last line without a break is kept, and a text ending in a break adds no empty line after
    // it, so SetText(Text()) gives back the same lines.
    if (start < n) {
        strings_.push_back(text.substr(start));
        objects_.push_back(nullptr);
    }
    // Every pointer is null here, so sorting only orders the texts.
    if (sorted_) Sort();
}

void TStringList::LoadFromFile(const std::string& path) {
    // Read and write sharing lets a file that others have open still be read.
    TKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw EFOpenError(path);
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        // Reads 64 KB at a time until ReadFile reports 0 bytes, the end of the file.
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) throw EReadError("Read error");
        if (got == 0) break;
        content.append(buffer, got);
    }
    // The bytes are taken as they are, with no code page conversion.
    SetText(content);
}

void TStringList::SaveToFile(const std::string& path) const {
    // The text goes to a file beside the old one, which it replaces only once it is whole on disk: a
    // write that fails (a full disk) leaves the old file as it was.
    const std::string text = Text();
    // A read-only file is not replaced, as it is not written over.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) throw EFCreateError(path);
    // The path with .tmp appended: list.txt is first written as list.txt.tmp.
    const std::string temporary = path + ".tmp";
    {
        TKernelHandle file(
            CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) throw EFCreateError(path);
        size_t done = 0;
        bool failed = false;
        while (!failed && done < text.size()) {
            // At most 1 MB (1u << 20) per call; a write of 0 bytes counts as a failure, so the
            // loop always ends.
            const size_t chunk = std::min<size_t>(text.size() - done, 1u << 20);
            DWORD written = 0;
            failed = !WriteFile(file.Get(), text.data() + done, static_cast<DWORD>(chunk), &written, nullptr) ||
                     written == 0;
            done += written;
        }
        // Flushed before the rename so the data is on disk before it replaces the old file.
        if (failed || !FlushFileBuffers(file.Get())) {
            // Closed first, as the file was opened with no sharing and could not be deleted while
            // open.
            file.Close();
            DeleteFileA(temporary.c_str());
            throw EWriteError("Stream write error");
        }
    }
    // Replaces the old file in one step; MOVEFILE_WRITE_THROUGH returns only once the move is on
    // disk.
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        throw EFCreateError(path);
    }
}
