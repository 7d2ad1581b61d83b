#include "Maskmatchfile.h"

namespace {

std::string UpperAscii(const char* text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace

bool MaskMatch(const char* mask, const char* name) {
    const std::string maskCopy = UpperAscii(mask);
    const std::string nameCopy = UpperAscii(name);
    const char* p = maskCopy.c_str();  // walks the mask
    const char* s = nameCopy.c_str();  // walks the name
    const char* r = nullptr;           // restart point in the name: just behind the last literal found
    const char* q = nullptr;           // restart point in the mask: just behind the last star
    bool afterStar = false;

    for (;;) {
        if (!afterStar) {
            // Plain matching.
            if (*p == '\0') {
                if (*s == '\0') return true;
                if (r == nullptr || q == nullptr) return false;
                s = r;
                p = q;
                afterStar = true;
            } else if (*p == '*') {
                ++p;
                q = p;
                afterStar = true;
            } else if (*p == '?') {
                if (*s == '\0') return false;
                ++s;
                ++p;
            } else {
                if (*s == '\0') return false;
                if (*s == *p) {
                    ++s;
                    ++p;
                } else {
                    if (r == nullptr || q == nullptr) return false;
                    s = r;
                    p = q;
                    afterStar = true;
                }
            }
        } else {
            // After a star: look for the next literal of the mask in the name.
            if (*p == '\0') return true;
            if (*p == '*') {
                ++p;
                q = p;
            } else if (*p == '?') {
                if (*s == '\0') return false;
                ++s;
                ++p;
            } else {
                while (*s != '\0' && *s != *p) ++s;
                if (*s == '\0') return false;
                ++s;
                r = s;
                ++p;
                afterStar = false;
            }
        }
    }
}

bool MaskMatch(const std::string& mask, const std::string& name) { return MaskMatch(mask.c_str(), name.c_str()); }
