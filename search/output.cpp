/*
 * Tells how a buffered line's last bytes split a character, for double-byte code pages and UTF-8.
 */
#include "search/output.h"

bool IsLeadByteAt(const OutputEncoding& encoding, const char* start, const char* at) {
  if (!IsLeadByte(encoding, *at)) return false;
  // An even count of lead-byte values before `at` pairs them off, so `at` starts a character.
  const char* run = at;
  while (run > start && IsLeadByte(encoding, run[-1])) --run;
  return (at - run) % 2 == 0;
}

size_t PartialCharacterAtEnd(const OutputEncoding& encoding, const char* line, size_t length) {
  if (length == 0) return 0;
  switch (encoding.structure) {
    case ByteStructure::kSingleByte:
      return 0;
    case ByteStructure::kDoubleByte:
      return IsLeadByteAt(encoding, line, line + length - 1) ? 1 : 0;
    case ByteStructure::kUtf8: {
      size_t continuations = 0;
      while (continuations < 3 && continuations < length &&
             (line[length - 1 - continuations] & 0xC0) == 0x80)
        ++continuations;
      // Only continuation bytes, with no lead to judge, so nothing is reported.
      if (continuations == length) return 0;
      unsigned char lead = static_cast<unsigned char>(line[length - 1 - continuations]);
      // For a line ending E3 81, lead E3 needs 3 bytes but only 2 are there, so 2 are partial.
      size_t needed = lead >= 0xC0 && lead <= 0xDF   ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF7 ? 4
                                                     : 1;
      return needed > continuations + 1 ? continuations + 1 : 0;
    }
  }
  return 0;
}
