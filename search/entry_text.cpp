/*
 * Reads a line's bytes in the code page chosen for them, turns a search's byte column into an
 * editor's column, and writes a line's text after an entry name. TextCodePage walks the text with
 * Utf8CharacterLength to choose between UTF-8 and the configured code page. CharacterAt reads one
 * character in the chosen code page, and CharacterColumn steps through the text with it, counting
 * UTF-16 units. PutEntryText trims blanks and maps each character through Shown as it appends to
 * the name.
 */
#include "search/entry_text.h"

#include <cstring>

#include "search/output.h"

namespace {

bool IsControl(wchar_t character) {
  // C0 controls, DEL and the C1 range 0x80 to 0x9F.
  return character < 0x20 || character == 0x7F || (character >= 0x80 && character <= 0x9F);
}

bool IsBlank(wchar_t character) {
  // Blanks are the space, the ideographic space 0x3000, and every control character, the tab among
  // them.
  return character == L' ' || character == 0x3000 || IsControl(character);
}

// The length of the UTF-8 character the text starts with; 0 when the bytes are none (a stray or
// missing continuation byte, an overlong form, a surrogate, past U+10FFFF).
size_t Utf8CharacterLength(const unsigned char* bytes, size_t left) {
  unsigned lead = bytes[0];
  if (lead < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 would only start overlong two-byte forms, so they give 0. So does any
  // lead past 0xF4.
  size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                            : 0;
  if (n == 0 || left < n) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  // These second-byte limits reject overlong three- and four-byte forms, surrogates (0xED with
  // 0xA0 or more), and code points past U+10FFFF (0xF4 with 0x90 or more). E3 81 82 gives 3, and
  // ED A0 80 gives 0.
  if ((lead == 0xE0 && bytes[1] < 0xA0) || (lead == 0xED && bytes[1] >= 0xA0) ||
      (lead == 0xF0 && bytes[1] < 0x90) || (lead == 0xF4 && bytes[1] >= 0x90))
    return 0;
  return n;
}

bool IsHighSurrogate(wchar_t character) {
  return character >= 0xD800 && character <= 0xDBFF;
}

// The character as a name shows it: the characters a file name cannot hold by their full-width
// forms, a control character as a blank.
wchar_t Shown(wchar_t character) {
  switch (character) {
    case L'<':
      return 0xFF1C;
    case L'>':
      return 0xFF1E;
    case L'"':
      return 0xFF02;
    case L'|':
      return 0xFF5C;
    case L'?':
      return 0xFF1F;
    case L'*':
      return 0xFF0A;
    default:
      return IsControl(character) ? L' ' : character;
  }
}

}  // namespace

size_t PartialUtf8AtEnd(const char* text, size_t length) {
  static const OutputEncoding utf8 = Utf8Encoding();
  return PartialCharacterAtEnd(utf8, text, length);
}

uint32_t TextCodePage(const char* text, size_t length, bool cut, uint32_t configured) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  bool beyondAscii = false;
  // The bytes of a character cut off by the buffer are dropped, so they cannot make valid text
  // look invalid.
  if (cut) length -= PartialUtf8AtEnd(text, length);
  for (size_t at = 0; at < length;) {
    size_t n = Utf8CharacterLength(bytes + at, length - at);
    // The first invalid sequence decides: the configured code page, or 932 if the configured one
    // is UTF-8.
    if (n == 0) return configured == kUtf8CodePage ? kCp932 : configured;
    beyondAscii = beyondAscii || n > 1;
    at += n;
  }
  // Text that is all ASCII reads the same either way, so the configured code page stands.
  return beyondAscii ? kUtf8CodePage : configured;
}

size_t ByteOrderMarkLength(const char* text, size_t length) {
  return length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

TextCharacter CharacterAt(const char* text, size_t length, size_t at, uint32_t codePage,
                          const OutputEncoding& encoding) {
  static const OutputEncoding cp932 = Cp932Encoding();
  // Code page 932 uses its own lead-byte table, and any other code page uses the output's.
  const OutputEncoding& lead = codePage == kCp932 ? cp932 : encoding;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text) + at;
  if (codePage == kUtf8CodePage) {
    size_t n = Utf8CharacterLength(bytes, length - at);
    if (n == 0) return {1, 0xFFFD, false};
    // The lead keeps 7 - n payload bits: E3 81 82 gives 0x3, then 0x3 << 6 | 0x01 = 0xC1, then
    // 0xC1 << 6 | 0x02 = 0x3042.
    uint32_t code = n == 1 ? bytes[0] : bytes[0] & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) code = code << 6 | (bytes[i] & 0x3F);
    return {n, code, false};
  }
  // A lead byte at the very last position counts as a single byte, since its trail byte is
  // missing.
  if (lead.structure == ByteStructure::kDoubleByte && IsLeadByte(lead, text[at]) && at + 1 < length)
    return {2, 0, true};
  return {1, bytes[0], false};
}

uint32_t CharacterColumn(const char* text, size_t length, uint32_t byteColumn, uint32_t codePage,
                         const OutputEncoding& encoding) {
  // byteColumn may be at most length + 1, just past the last byte. The check for 0 comes first, so
  // byteColumn - 1 cannot wrap.
  if (byteColumn == 0 || byteColumn - 1 > length) return 0;
  const size_t bytes = byteColumn - 1;
  size_t at = 0;
  uint32_t units = 0;
  while (at < bytes) {
    TextCharacter character = CharacterAt(text, length, at, codePage, encoding);
    // Example: "a" followed by a two-byte character, with byteColumn 3 (bytes = 2). At byte 1 the
    // character would end at 3 > 2, so the loop stops with units 1 and returns 2.
    if (at + character.bytes > bytes)
      break;  // the byte is inside this character: it stands at its start
    units += Utf16Units(character);
    at += character.bytes;
  }
  return units + 1;
}

void PutEntryText(wchar_t (&name)[kPathCapacity], size_t nameLength, const wchar_t* text,
                  size_t length) {
  size_t first = 0;
  while (first < length && IsBlank(text[first])) ++first;
  while (length > first && IsBlank(text[length - 1])) --length;
  const size_t last = kPathCapacity - 1;  // the most characters a name holds
  // All-blank text puts nothing. So does a name with no room left for ": ", one character and
  // kCutMark.
  if (first == length || nameLength + 3 > last) return;
  size_t at = nameLength;
  name[at++] = L':';
  name[at++] = L' ';
  // A cut keeps last - 1 - at characters, so kCutMark lands at index last - 1 and the terminator
  // at index last.
  bool cut = at + (length - first) > last;
  size_t end = cut ? first + (last - 1 - at) : length;
  for (size_t i = first; i < end; ++i) name[at++] = Shown(text[i]);
  if (cut) {
    // A high surrogate left last would lose its low half, so it is dropped and the mark takes its
    // place.
    if (IsHighSurrogate(name[at - 1])) --at;  // its other half is cut off
    name[at++] = kCutMark;
  }
  name[at] = 0;
}
