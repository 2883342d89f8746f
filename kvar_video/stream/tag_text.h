// The text of the first <tag>...</tag> element of a reply, found the simple way: the first
// opening tag and the first closing tag after it decide; nesting is not considered.
#pragma once

#include <string>

// Whether such an element is there; its text goes to *content (left alone when it is not).
bool FindTagText(const std::string& text, const std::string& tag, std::string* content);

// The element's text, or "" when either tag is missing.
std::string extractTagText(const std::string& text, const std::string& tag);
