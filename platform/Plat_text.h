#pragma once
// Text encodings: the program keeps UTF-8; older files may hold Windows-1252.
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

bool Is_Valid_UTF8(std::string_view s);

// Every byte of Windows-1252 to UTF-8. The five bytes 1252 leaves undefined
// (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the same value.
std::string Win1252_To_UTF8(std::string_view s);

// UTF-8 to Windows-1252; code points that 1252 cannot hold become `missing`.
// Invalid UTF-8 bytes are taken as Windows-1252 bytes already.
std::string UTF8_To_Win1252(std::string_view s, char missing = '?');

// The text as UTF-8: unchanged when valid, else decoded from Windows-1252.
std::string To_UTF8(std::string_view s);

// Decodes one code point at s[i]; advances i. Returns U+FFFD for a bad sequence
// (advancing one byte).
char32_t Decode_UTF8(std::string_view s, size_t& i);
void Append_UTF8(std::string& out, char32_t cp);

}  // namespace plat
