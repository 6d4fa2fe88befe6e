/*
 * Decodes, checks and repairs UTF-8 for file names and search text. Every path runs through
 * sequence_length, which reads one sequence at a byte position and either returns its length and
 * value or reports how many bytes form the maximal invalid subpart. next_multibyte_char,
 * is_valid_utf8 and sanitize_utf8 each step through a string with it, and they differ only in what
 * they do on a bad sequence: yield U+FFFD, return false, or append one U+FFFD. append_utf8 is the
 * encoder that sanitize_utf8 uses for that replacement.
 */
#include "text/utf8.hpp"

namespace korvane {

namespace {

// Length of the well-formed sequence that starts at text[pos], or 0 with
// `bad_len` set to the length of the maximal invalid subpart (at least 1).
std::size_t sequence_length(std::string_view text, std::size_t pos, char32_t& out,
                            std::size_t& bad_len) {
  // Only indexes below avail are read: the loop checks i against avail before each read. The
  // caller must pass pos < text.size().
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t avail = text.size() - pos;
  const unsigned char b0 = byte(0);
  bad_len = 1;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t len;
  // lo and hi bound only the second byte. Narrowing them for E0, ED, F0 and F4 rejects overlong
  // forms, surrogates and values above U+10FFFF, as the UTF-8 standard requires.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < len; ++i) {
    // A truncated sequence counts as invalid. For example, E2 82 at the end of the text fails at i
    // = 2 with bad_len 2.
    if (i >= avail) return 0;
    const unsigned char b = byte(i);
    const unsigned char min = i == 1 ? lo : 0x80;
    const unsigned char max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
    value = (value << 6) | (b & 0x3F);
    // bad_len grows only after a byte is accepted. For E0 A0 41, the A0 is accepted (bad_len 2),
    // the 41 is rejected, so one U+FFFD covers E0 A0 and the 41 decodes next.
    bad_len = i + 1;
  }
  out = value;
  return len;
}

}  // namespace

char32_t next_multibyte_char(std::string_view text, std::size_t& pos) {
  char32_t ch = 0;
  std::size_t bad_len = 1;
  const std::size_t len = sequence_length(text, pos, ch, bad_len);
  if (len == 0) {
    pos += bad_len;
    return REPLACEMENT_CHARACTER;
  }
  pos += len;
  return ch;
}

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> chars;
  // Each scalar value takes at least one byte, so the byte count bounds the count of values.
  chars.reserve(text.size());
  for_each_char(text, [&](char32_t ch) { chars.push_back(ch); });
  return chars;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), which equals the scalar count
  // only for valid input.
  for (unsigned char b : text) count += (b & 0xC0) != 0x80;
  return count;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    // Example: U+00E9 becomes 0xC0|0x03 = C3, then 0x80|0x29 = A9.
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t ch;
    std::size_t bad_len;
    const std::size_t len = sequence_length(bytes, pos, ch, bad_len);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string sanitize_utf8(std::string_view bytes) {
  // Valid input comes back byte for byte without the per-sequence pass.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // U+FFFD encodes as EF BF BD, three bytes, so replacing a one-byte subpart makes the output
  // longer than the input.
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t ch;
    std::size_t bad_len;
    const std::size_t len = sequence_length(bytes, pos, ch, bad_len);
    if (len == 0) {
      append_utf8(out, REPLACEMENT_CHARACTER);
      pos += bad_len;
    } else {
      // Copies the source bytes instead of re-encoding ch, which gives the same bytes for a
      // well-formed sequence.
      out.append(bytes.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

}  // namespace korvane
