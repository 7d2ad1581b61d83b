/*
 * Splits a mask text at its separator characters into lower-cased masks and builds the name
 * filter's tests on them: a list with repeats dropped, a check that some mask covers an extension,
 * the text with one mask taken out, and a name match through MaskMatch. Every test splits through
 * SplitMaskText, so all of them see the same masks.
 */
#include "Masks.h"

#include "Maskmatchfile.h"
#include "SysUtils.h"

#include <algorithm>

bool IsMaskSeparator(char c) {
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '|':
        case '"':
        case '<':
        case '>':
            return true;
        default:
            return false;
    }
}

std::vector<std::string> SplitMaskText(const std::string& text) {
    std::vector<std::string> masks;
    // The added separator closes the last mask inside the loop, so "*.txt|*.doc" gives "*.txt" and
    // "*.doc" with no step after the loop.
    const std::string closed = text + "/";
    std::string current;
    for (char c : closed) {
        if (!IsMaskSeparator(c)) {
            current += c;
            continue;
        }
        // Separators side by side leave an empty run, which is dropped: "a//b" gives two masks.
        if (!current.empty()) masks.push_back(AnsiLowerCase(current));
        current.clear();
    }
    return masks;
}

std::vector<std::string> ParseMaskList(const std::string& text) {
    std::vector<std::string> masks;
    for (const std::string& mask : SplitMaskText(text)) {
        // A linear search keeps the masks in order of first appearance, which sorting would lose.
        if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
    }
    return masks;
}

std::string ExtOf(const std::string& name) {
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool MaskTextCoversExt(const std::string& maskText, const std::string& ext) {
    for (const std::string& mask : SplitMaskText(maskText)) {
        std::string maskExt = ExtOf(mask);
        // A mask with no dot, such as "*", becomes "." and so covers only names without an
        // extension; "*.*" becomes ".*", which matches "." and ".txt" alike.
        if (maskExt.empty()) maskExt = ".";
        if (MaskMatch(maskExt, ext)) return true;
    }
    return false;
}

std::string RemoveMaskFromText(const std::string& text, const std::string& mask) {
    std::string result;
    for (const std::string& kept : SplitMaskText(text)) {
        // The kept masks are joined with "/", a separator, so the result splits back into exactly
        // the remaining masks.
        if (kept != mask) result += kept + "/";
    }
    return result;
}

bool NamePassesMasks(const std::vector<std::string>& masks, const std::string& lowerName) {
    for (const std::string& mask : masks) {
        if (MaskMatch(mask, lowerName)) return true;
    }
    return false;
}
