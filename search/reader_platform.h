// The reader's seam: the platform (pipe, keyboard, message queue, host messages, multibyte
// conversion, file system) is reached only through these operations, so that the reader's logic
// runs the same over a real pipe and over scripted chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/code_page.h"
#include "common/records.h"

struct ReaderPlatform {
  void* user;
  // Bytes waiting in the pipe, without reading them; false when the pipe is broken.
  bool (*peek)(void* user, void* pipe, uint32_t* available);
  // False when the read fails (the child has ended and the pipe is empty, or it broke).
  bool (*read)(void* user, void* pipe, char* into, uint32_t capacity, uint32_t* got);
  void (*closePipe)(void* user, void* pipe);
  // Escape, anywhere on the desktop: kEscapeDown and kEscapePressedSince, or 0.
  uint8_t (*escapeState)(void* user);
  // Dispatches what waits in the calling thread's queue, for no longer than about `milliseconds`:
  // a host that keeps posting itself work would never let the queue empty.
  void (*pumpMessages)(void* user, uint32_t milliseconds);
  // Waits, but no longer than until a message comes for the calling thread; 0 only yields the
  // processor.
  void (*sleep)(void* user, uint32_t milliseconds);
  uint32_t (*now)(void* user);  // milliseconds, from any start, wrapping
  // Ends the search: its job where it has one (every process in it), else its process.
  void (*terminate)(void* user, void* process, void* job);
  // `length` bytes of 8-bit text in the given code page (at most kOutputBufferLength), to the
  // host's message area.
  void (*print)(void* user, uint32_t codePage, const char* text, size_t length);
  // `length` bytes of 8-bit text in the given code page to wide text, terminated, its length in
  // `wideLength`. kTooLong when it takes more than capacity - 1 characters: out is then empty, so
  // no cut text is ever taken for a name.
  Decoded (*toWide)(void* user, uint32_t codePage, const char* text, size_t length, wchar_t* out,
                    size_t capacity, size_t* wideLength);
  // The size, time and attributes of an existing file or folder; false when there is none there
  // (or it cannot be reached), and facts is then untouched.
  bool (*lookUp)(void* user, const wchar_t* path, FileFacts* facts);
};

// What the key state tells of Escape.
constexpr uint8_t kEscapeDown = 1;          // down now
constexpr uint8_t kEscapePressedSince = 2;  // pressed since the previous query

// One of sarvik's own texts (code page 932, terminated), to the host's message area.
inline void PrintText(const ReaderPlatform& platform, const char* text) {
  platform.print(platform.user, kCp932, text, strlen(text));
}
