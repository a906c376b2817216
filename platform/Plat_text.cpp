/*
 * Converts text between UTF-8 and Windows-1252 and tells which of the two a text holds.
 * Sequence_Length alone decides what a valid sequence is, so the validity check, the decoder and
 * the conversion to 1252 agree on it. They differ in what they do with a bad byte: the check
 * fails, the decoder gives U+FFFD and UTF8_To_Win1252 copies the byte as it is.
 */
#include "Plat_text.h"

namespace plat {
namespace {
// Code points of 0x80..0x9F in Windows-1252.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Sequence_Length(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  char32_t cp;
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would pass U+10FFFF, so
  // neither is taken as a lead byte.
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Rejects overlong forms: E0 80 AF decodes to 0x2F, which is below 0x800 and belongs in one
  // byte.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}
}  // namespace

bool Is_Valid_UTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = Sequence_Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t Decode_UTF8(std::string_view s, size_t& i) {
  // Needs i < s.size(), since the byte at i is read without a check.
  size_t n = Sequence_Length(s, i);
  if (n == 0) { ++i; return 0xFFFD; }
  unsigned char c = static_cast<unsigned char>(s[i]);
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

// Expects a code point up to U+10FFFF and does not check it. U+20AC takes the three-byte branch
// and gives E2 82 AC.
void Append_UTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Win1252_To_UTF8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (unsigned char c : s) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0xA0) Append_UTF8(out, k1252High[c - 0x80]);
    else Append_UTF8(out, c);
  }
  return out;
}

std::string UTF8_To_Win1252(std::string_view s, char missing) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = Sequence_Length(s, i);
    if (n == 0) { out += s[i++]; continue; }
    char32_t cp = Decode_UTF8(s, i);
    // Outside 0x80..0x9F the 1252 byte equals the code point. The rest goes through the table:
    // U+20AC is found at index 0 and becomes 0x80, while U+0080 is not in it and becomes
    // `missing`.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) { out += static_cast<char>(cp); continue; }
    char mapped = missing;
    for (int k = 0; k < 32; ++k)
      if (k1252High[k] == cp) { mapped = static_cast<char>(0x80 + k); break; }
    out += mapped;
  }
  return out;
}

std::string To_UTF8(std::string_view s) {
  // A 1252 text whose bytes happen to form valid UTF-8 is kept as UTF-8: C3 A9 stays one letter,
  // while a lone E9 is converted to C3 A9.
  if (Is_Valid_UTF8(s)) return std::string(s);
  return Win1252_To_UTF8(s);
}

}  // namespace plat
