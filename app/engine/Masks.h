// The mask text of the name filter: splitting it into masks and the tests built on them.
#pragma once

#include <string>
#include <vector>

// True for the seven characters that separate masks in a mask text: / \ : | " < >
bool IsMaskSeparator(char c);

// The masks of a mask text in their order, each lower-cased by the system's rules for its code page
// (accented letters too), empty ones left out; repeats are kept.
// Blanks are ordinary characters and stay in the mask they stand in.
std::vector<std::string> SplitMaskText(const std::string& text);

// The parsed mask list: the masks of the text, lower-cased, in order of first appearance, each once.
std::vector<std::string> ParseMaskList(const std::string& text);

// The extension of a name or mask: from its last "." to the end, dot included; "" when there is no
// dot. Callers that compare extensions put "." in place of "".
std::string ExtOf(const std::string& name);

// True when some mask of the mask text covers the extension `ext` (as the extension list holds it,
// "." for none): the mask's own extension ("." when it has none) is matched as a mask against `ext`.
bool MaskTextCoversExt(const std::string& maskText, const std::string& ext);

// The mask text without every mask equal to `mask` (compared with the lower-cased masks, exactly):
// the remaining masks lower-cased, each followed by one "/"; "" when none remains.
std::string RemoveMaskFromText(const std::string& text, const std::string& mask);

// True when some mask of the parsed list matches the name (which the caller has lower-cased).
// An empty list lets no name pass.
bool NamePassesMasks(const std::vector<std::string>& masks, const std::string& lowerName);
