/*
 * Matches tags as literal strings, so an opening tag that carries attributes is not found.
 */
#include "tag_text.h"

bool FindTagText(const std::string& text, const std::string& tag, std::string* content) {
  const std::string open = "<" + tag + ">";
  const size_t start = text.find(open);
  if (start == std::string::npos) return false;
  const size_t first = start + open.size();
  // Searching from first passes over a closing tag that stands before the opening one.
  const size_t end = text.find("</" + tag + ">", first);
  if (end == std::string::npos) return false;
  *content = text.substr(first, end - first);
  return true;
}

std::string extractTagText(const std::string& text, const std::string& tag) {
  std::string content;
  FindTagText(text, tag, &content);
  return content;
}
