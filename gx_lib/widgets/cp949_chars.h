// Character boundaries in code page 949 text: a lead byte 0x81 to 0xFE followed by a trail byte
// 0x41 to 0xFE is one character, every other byte is one character on its own (the rule the
// platform's conversion decodes by). Trail bytes overlap lead bytes and ASCII letters, so a
// boundary before byte i is only known by walking from the start.
#pragma once

#include <string>

namespace cp949_chars {

inline bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool IsTrail(unsigned char b) { return b >= 0x41 && b <= 0xFE; }

// Bytes of the character that starts at i: 2 for a lead and trail pair, else 1; 0 at the end.
int CharLength(const std::string& s, int i);
// Start of the character after the one at i (i a character start), at most the length.
int Next(const std::string& s, int i);
// Start of the character before i, 0 at or before the start.
int Previous(const std::string& s, int i);
// The text without lead bytes that lack their trail byte and without bytes 0x80 and 0xFF,
// which stand for no character.
std::string WithoutBrokenBytes(const std::string& s);

}  // namespace cp949_chars
