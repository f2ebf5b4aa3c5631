// The SearchContext: one open search, from ApiOpen to ApiClose, which the host holds as an opaque
// handle. First the fields every open search has, at offsets the command-line host and the tests
// read a live context by; then one record per concern, each declared by the code that owns it.
// Handles are kept as void* so the portable logic compiles without <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_page.h"
#include "common/records.h"
#include "config/config.h"
#include "search/launch.h"
#include "search/name_rule.h"
#include "search/reader.h"
#include "search/search.h"

constexpr size_t kCommandLineLength = 8192;  // the longest command line, in characters

// A listing call (ApiFindFirst, ApiFindNext) is under way. The host may call in again from a
// message its wait dispatches: then no second listing call runs, and ApiClose only sets
// `closing`; the context is released when the listing call returns.
struct CallState {
  uint8_t listing;
  uint8_t closing;
};

struct SearchContext {
  uint8_t hostRecord[kHostRecordSize];  // copy of ApiOpen's second argument, never read again
  void* process;                        // the running search, null until started
  void* outputRead;                     // parent's read end of the output pipe; null once exhausted
  void* inputWrite;                     // parent's write end of the child's standard input
  // Unread output in the output's code page, NUL-terminated: the extra byte keeps a full buffer a
  // C string.
  char outputBuffer[kOutputBufferLength + 1];
  wchar_t commandLine[kCommandLineLength + 1];
  wchar_t baseDirectory[kPathCapacity];
  wchar_t configPath[kPathCapacity];
  int32_t messageOutput;    // 1: echo the output and acknowledge the end of a listing
  OutputEncoding encoding;  // the CodePage key, read by ApiOpen
  // The job the search runs in, with every process it starts: ending it ends them all. Null where
  // no job could be made or the child could not be put in one.
  void* job;
  uint8_t entryText;      // 1: an entry's name goes on with the text of its line (EntryText)
  uint8_t columnNumbers;  // 1: the search prints a column after the line number (ColumnNumbers)
  // The profile named before the directory: the section of sarvik.ini read before [Config] when
  // the search opens, and when its entries are opened. Empty for none.
  wchar_t profile[kProfileCapacity];
  CallState call;       // one listing call at a time
  ReaderState reader;   // what the reader keeps between the calls of a listing
  NamedPlaces places;   // where a printed name may land, landed when the search opens
  uint8_t compilerLog;  // 1: the output is a compiler's log (CompilerLog)
};

// What a printed name may stand for in this search.
inline NameScope ScopeOf(const SearchContext& context) {
  return {&context.places, context.encoding.codePage == kCp932};
}

// Whether an entry's name may hold a column after its line number.
inline bool NamesHaveColumns(const SearchContext& context) {
  return context.columnNumbers != 0 || context.compilerLog != 0;
}

// The search as the reader reaches it: this context's buffer and handles, and its call's flag.
inline Search SearchOf(SearchContext& context) {
  return {.buffer = context.outputBuffer,
          .outputRead = &context.outputRead,
          .process = context.process,
          .job = context.job,
          .encoding = &context.encoding,
          .names = ScopeOf(context),
          .echo = context.messageOutput != 0,
          .entryText = context.entryText != 0,
          .columns = NamesHaveColumns(context),
          .compilerLog = context.compilerLog != 0,
          .closing = &context.call.closing};
}

// Keeps the handles of a search that started.
inline void TakeStarted(SearchContext& context, const StartedSearch& started) {
  context.process = started.process;
  context.outputRead = started.outputRead;
  context.inputWrite = started.inputWrite;
  context.job = started.job;
}

#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(SearchContext, hostRecord) == 0);
static_assert(offsetof(SearchContext, process) == 40);
static_assert(offsetof(SearchContext, outputRead) == 44);
static_assert(offsetof(SearchContext, inputWrite) == 48);
static_assert(offsetof(SearchContext, outputBuffer) == 52);
static_assert(offsetof(SearchContext, commandLine) == 566);
static_assert(offsetof(SearchContext, baseDirectory) == 16952);
static_assert(offsetof(SearchContext, configPath) == 17472);
static_assert(offsetof(SearchContext, messageOutput) == 17992);
static_assert(sizeof(SearchContext) == 43124);
#elif defined(_WIN64)
// The handles are pointer-sized: everything after them moves by 12 bytes.
static_assert(offsetof(SearchContext, hostRecord) == 0);
static_assert(offsetof(SearchContext, process) == 40);
static_assert(offsetof(SearchContext, outputRead) == 48);
static_assert(offsetof(SearchContext, inputWrite) == 56);
static_assert(offsetof(SearchContext, outputBuffer) == 64);
static_assert(offsetof(SearchContext, commandLine) == 578);
static_assert(offsetof(SearchContext, baseDirectory) == 16964);
static_assert(offsetof(SearchContext, configPath) == 17484);
static_assert(offsetof(SearchContext, messageOutput) == 18004);
static_assert(sizeof(SearchContext) == 43368);
#endif
