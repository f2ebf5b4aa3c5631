// A line of the search's output as the reader buffers it, and the characters a cut may split: at
// most 512 bytes are buffered, refilled in chunks of at most 256 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_page.h"

constexpr uint32_t kChunkSize = 256;
constexpr size_t kRefillThreshold = 256;

// The next line in the buffer, as far as it is buffered.
struct BufferedLine {
  size_t length;    // without its line break
  size_t shown;     // what the echo shows of it: without a last character cut short
  size_t next;      // where the line after it starts in the buffer
  size_t buffered;  // what the buffer holds
  bool cut;         // its end is not buffered: the rest comes later, after the buffer's end
  bool exhausted;   // there is no line: the output has ended and the buffer is empty
};

// For a double-byte code page: true when the byte at p starts a character, judged from the start
// of the line: in a run of lead-byte values the first, third, fifth... byte leads.
bool IsLeadByteAt(const OutputEncoding& encoding, const char* start, const char* p);

// How many bytes at the end of a line begin a character whose other bytes are not there (a line
// cut by the buffer's end): 0 or 1 in a double-byte code page, up to 3 in UTF-8.
size_t PartialCharacterAtEnd(const OutputEncoding& encoding, const char* line, size_t length);
