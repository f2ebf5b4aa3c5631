// The output buffer and its lines: at most 512 bytes of the search's output buffered where the
// listing's owner keeps it, refilled in chunks of at most 256 bytes, and cut into lines. A line is
// judged only once its end is buffered, the buffer is full or the output has ended, so that the
// same output cuts the same whatever its chunks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_page.h"
#include "search/reader_platform.h"
#include "search/search.h"
#include "search/wait.h"

constexpr uint32_t kChunkSize = 256;
constexpr size_t kRefillThreshold = 256;

// The output buffer's own state, beside the buffer itself.
struct OutputState {
  // The bytes buffered: the buffer's text is this long (a zero byte in the output is kept as a
  // blank), so a line is measured once, where it is cut.
  uint16_t length;
  // Set once the start of a listing's output has been looked at for a UTF-8 byte-order mark.
  uint8_t byteOrderMarkChecked;
  // The entry handed over last was cut from a line longer than the buffer: the rest of that line
  // is dropped by the next look at the output.
  uint8_t droppingRest;
};

// The next line in the buffer, as far as it is buffered.
struct BufferedLine {
  size_t length;    // without its line break, and without a character cut by the buffer's end
  size_t next;      // where the line after it starts in the buffer
  size_t buffered;  // what the buffer holds
  bool cut;         // its end is not buffered: the rest comes later, after the buffer's end
  bool exhausted;   // there is no line: the output has ended and the buffer is empty
};

// Starts a listing's output: what a previous run left unread is forgotten.
void StartOutput(OutputState& output, const Search& search);

// For a double-byte code page: true when the byte at p starts a character, judged from the start
// of the line: in a run of lead-byte values the first, third, fifth... byte leads.
bool IsLeadByteAt(const OutputEncoding& encoding, const char* start, const char* p);

// How many bytes at the end of a line begin a character whose other bytes are not there (a line
// cut by the buffer's end): 0 or 1 in a double-byte code page, up to 3 in UTF-8.
size_t PartialCharacterAtEnd(const OutputEncoding& encoding, const char* line, size_t length);

// Waits for output, then reads one chunk after what is buffered.
Waited FillOutputBuffer(OutputState& output, WaitState& wait, const Search& search,
                        const ReaderPlatform& platform);

// Buffers the next line until it can be judged (waiting for output as it must) and tells where it
// ends.
Waited BufferLine(OutputState& output, WaitState& wait, const Search& search,
                  const ReaderPlatform& platform, BufferedLine& line);

// Takes the line out of the buffer: the next one starts at its front.
void DropLine(OutputState& output, const Search& search, const BufferedLine& line);

// Reads what the pipe already holds when kRefillThreshold bytes or fewer are buffered, without
// waiting and without looking at the host or Escape.
void ReadWaiting(OutputState& output, WaitState& wait, const Search& search,
                 const ReaderPlatform& platform);

// The length of the buffered part of a cut line's rest: up to its line feed, or all of it.
size_t RestOfLineBuffered(const OutputState& output, const Search& search);

// Drops `length` bytes of a cut line's rest. True once its line feed (or the output's end) is
// reached: the next line then starts at the front of the buffer; else the buffer is empty.
bool DropRestBuffered(OutputState& output, const Search& search, size_t length);
