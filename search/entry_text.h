// What an entry's name shows of its line with EntryText=1: the EntryName, a colon, a blank and the
// text, as a file name can hold it, since the host takes each name as a file's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_page.h"
#include "common/records.h"

constexpr wchar_t kCutMark = 0x2026;  // "…", the last character of a name cut to fit the field

// The code page a line's text is read in. A tool prints each file's lines in that file's own
// encoding, whatever it prints names in: valid UTF-8 holding characters past ASCII is UTF-8
// whatever the setting (Japanese UTF-8 is often valid code page 932 too, garbled, so that decides
// nothing); any other text is read in the configured code page, or in code page 932 where that is
// UTF-8.
// A text cut by the buffer (`cut`) may end inside a UTF-8 character: those bytes decide nothing.
uint32_t TextCodePage(const char* text, size_t length, bool cut, uint32_t configured);

// How many bytes at the end of a cut text begin a UTF-8 character whose other bytes are not there.
size_t PartialUtf8AtEnd(const char* text, size_t length);

// How many bytes a UTF-8 byte-order mark takes at the text's start: 3, or 0 without one.
size_t ByteOrderMarkLength(const char* text, size_t length);

// A character of a line's text read in a code page: how many bytes it takes, and what it is: its
// code point in UTF-8 (U+FFFD for a byte that starts none), its byte in a single-byte character,
// 0 for a double-byte character (`doubleByte`: one in the basic plane, shown wide).
struct TextCharacter {
  size_t bytes;
  uint32_t code;
  bool doubleByte;
};

// The character at byte `at` (< length) of a text read in `codePage`. `encoding` is the output's,
// for the lead bytes of a double-byte code page other than 932.
TextCharacter CharacterAt(const char* text, size_t length, size_t at, uint32_t codePage,
                          const OutputEncoding& encoding);

// How many UTF-16 units the character takes: two outside the basic plane.
inline uint32_t Utf16Units(const TextCharacter& character) {
  return character.code > 0xFFFF ? 2 : 1;
}

// The column an editor takes for a search's byte column (1 for the text's first byte): the UTF-16
// units of the text's first `byteColumn` - 1 bytes read in `codePage`, plus one (the text without
// its byte-order mark). A character outside the basic plane counts two, a tab one; a byte inside a
// character
// stands at that character. 0 where the text holds fewer bytes (past the line's end, or past what
// the buffer held of it) or the byte column is 0. `encoding` is the output's, for the lead bytes of
// a double-byte code page other than 932.
uint32_t CharacterColumn(const char* text, size_t length, uint32_t byteColumn, uint32_t codePage,
                         const OutputEncoding& encoding);

// Puts ": " and the line's text (`length` wide characters) after the EntryName that `name` holds
// (its first `nameLength` characters): leading and trailing blanks (the ideographic space too)
// dropped, each tab or other
// control character shown as a blank, < > " | ? * as their full-width forms. A name that would
// pass 259 characters is cut so that its last character is kCutMark, never inside a surrogate
// pair. An empty text, or an EntryName that leaves no room for ": " and the mark, puts nothing.
void PutEntryText(wchar_t (&name)[kPathCapacity], size_t nameLength, const wchar_t* text,
                  size_t length);
