// Every record sarvik shares with the host, and the per-search context the host holds as an opaque
// handle. The host reads these by byte offset, so the layouts are pinned below for both
// Windows builds. Handles are kept as void* so the portable logic compiles without <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_page.h"

// A field's capacity is what it holds with its terminator; a length never counts the terminator.
constexpr size_t kPathCapacity = 260;        // wide characters
constexpr size_t kCommandLineLength = 8192;  // the longest command line, in characters
constexpr size_t kOutputBufferLength = 512;  // the most unread child output held, in bytes
constexpr size_t kHostRecordSize = 40;
// A real path: the BaseDirectory (259 characters), a backslash and a file part (259), with room
// for the long form's "\\?\UNC" before them. It may pass the system's 260-character limit.
constexpr size_t kRealPathCapacity = 2 * kPathCapacity + 8;
// The first lines of an output that named no entry, kept to show why a listing stays empty.
constexpr size_t kShownLines = 10;

// Filled by ApiGetPluginInfo.
struct PluginInfoRecord {
  wchar_t name[64];
  wchar_t author[32];
  uint32_t version;  // one byte per component, most significant first
  uint8_t reserved[16];
};

// Third argument of ApiOpen. The host's title field may be longer; sarvik writes eight characters.
struct OpenResultRecord {
  wchar_t directory[kPathCapacity];
  wchar_t root[kPathCapacity];
  wchar_t title[8];
};

// One listed entry. Only these fields are written; the host's record may continue beyond them.
struct FindRecord {
  wchar_t name[kPathCapacity];
  uint32_t sizeLow;
  uint32_t sizeHigh;
  uint32_t writeTimeLow;  // FILETIME
  uint32_t writeTimeHigh;
  uint32_t attributes;
};

// How much of "file:line:" the start of a line too long for the buffer has shown.
enum class RestShape : uint8_t {
  kNone,             // nothing more to follow: it is no match, or the question is settled
  kFilePart,         // no colon yet
  kLineNumberStart,  // its first colon, and nothing after it yet
  kLineNumber,       // digits after the first colon
};

// What a listed entry tells of its real file.
struct FileFacts {
  uint32_t sizeLow;
  uint32_t sizeHigh;
  uint32_t writeTimeLow;
  uint32_t writeTimeHigh;
  uint32_t attributes;
};

// A file that is missing, unreachable or too long to name is still an entry, like an empty file.
constexpr FileFacts kMissingFile = {0, 0, 0, 0, 0x80};  // FILE_ATTRIBUTE_NORMAL

// The wait for output: how it is paced, and what it last saw of the host and the key.
struct WaitState {
  uint32_t lastWatch;    // when the host's messages and Escape were last looked at
  uint32_t silentSince;  // when the pipe was first found empty after the last output
  // Bytes the pipe was last seen to hold that are not read yet: they are read without another
  // look at the pipe, the dearest call of a listing after the read itself.
  uint32_t unread;
  // Empty polls since the last read that got data (0: none yet): past the spin window the wait
  // grows with them, so a search printing in bursts is read at its own pace while an idle one is
  // polled no more often than every poll interval.
  uint8_t silentPolls;
  // An Escape key held down since before the listing started: it counts once released.
  uint8_t escapeHeld;
};

// The output buffer's own state, beside the buffer itself.
struct OutputState {
  // Set once the start of a listing's output has been looked at for a UTF-8 byte-order mark.
  uint8_t byteOrderMarkChecked;
  // The entry handed over last was cut from a line longer than the buffer: the rest of that line
  // is dropped by the next look at the output.
  uint8_t droppingRest;
};

// The previous entry's file part as the search printed it, the size, time and attributes its file
// gave, and the code page whose reading named the file (0: none yet), reused while one file's
// matches follow each other: the attribute query is the dearest call of a listing. Forgotten when
// a listing starts.
struct PreviousFile {
  char filePart[kOutputBufferLength + 1];
  FileFacts facts;
  uint32_t codePage;
};

// What the listing could not list, to say so at its end.
struct UnlistedLines {
  // Whether this listing has listed an entry; until it has, how many lines named none, and the
  // first of them as read (unless message output shows them anyway), to say why it stays empty.
  uint8_t listedAny;
  RestShape restShape;  // how far a line cut by the buffer showed a file, a line number and a colon
  uint32_t count;
  char shown[kShownLines][kOutputBufferLength + 1];
  // Lines with a file, a line number and a colon that could not be named: too long for the field,
  // or their second colon past the buffer.
  uint32_t passedOver;
};

// A listing call (ApiFindFirst, ApiFindNext) is under way. The host may call in again from a
// message its wait dispatches: then no second listing call runs, and ApiClose only sets
// `closing`; the context is released when the listing call returns.
struct CallState {
  uint8_t listing;
  uint8_t closing;
};

// One open search, from ApiOpen to ApiClose. Allocated zero-filled; everything later entry points
// need is here: first the fields every open search has, then one record per concern.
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
  CallState call;          // the plugin's: one listing call at a time
  WaitState wait;          // the reader's wait
  OutputState output;      // the reader's buffer
  PreviousFile previous;   // a line to an entry
  UnlistedLines unlisted;  // the report at the end
};

#if defined(_WIN32)
// The host's records hold no pointer: the same bytes in the 32-bit and the 64-bit build.
static_assert(sizeof(wchar_t) == 2, "the host speaks UTF-16");
static_assert(offsetof(PluginInfoRecord, name) == 0);
static_assert(offsetof(PluginInfoRecord, author) == 128);
static_assert(offsetof(PluginInfoRecord, version) == 192);
static_assert(offsetof(PluginInfoRecord, reserved) == 196);
static_assert(sizeof(PluginInfoRecord) == 212);

static_assert(offsetof(OpenResultRecord, directory) == 0);
static_assert(offsetof(OpenResultRecord, root) == 520);
static_assert(offsetof(OpenResultRecord, title) == 1040);

static_assert(offsetof(FindRecord, name) == 0);
static_assert(offsetof(FindRecord, sizeLow) == 520);
static_assert(offsetof(FindRecord, sizeHigh) == 524);
static_assert(offsetof(FindRecord, writeTimeLow) == 528);
static_assert(offsetof(FindRecord, writeTimeHigh) == 532);
static_assert(offsetof(FindRecord, attributes) == 536);
static_assert(sizeof(FindRecord) == 540);
#endif

// The host treats the SearchContext as opaque, but the command-line host and the tests read a live
// one through this header: its layout is pinned too, so that a change of it is a decision.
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
static_assert(offsetof(SearchContext, encoding) == 17996);
static_assert(offsetof(SearchContext, job) == 18036);
static_assert(offsetof(SearchContext, call) == 18040);
static_assert(offsetof(SearchContext, wait) == 18044);
static_assert(offsetof(SearchContext, output) == 18060);
static_assert(offsetof(SearchContext, previous) == 18064);
static_assert(offsetof(SearchContext, unlisted) == 18604);
static_assert(sizeof(SearchContext) == 23748);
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
static_assert(offsetof(SearchContext, encoding) == 18008);
static_assert(offsetof(SearchContext, job) == 18048);
static_assert(offsetof(SearchContext, call) == 18056);
static_assert(offsetof(SearchContext, wait) == 18060);
static_assert(offsetof(SearchContext, output) == 18076);
static_assert(offsetof(SearchContext, previous) == 18080);
static_assert(offsetof(SearchContext, unlisted) == 18620);
static_assert(sizeof(SearchContext) == 23768);
#endif

// The records of the context's concerns hold no pointer: the same bytes in either build.
static_assert(sizeof(CallState) == 2);
static_assert(sizeof(WaitState) == 16);
static_assert(sizeof(OutputState) == 2);
static_assert(offsetof(PreviousFile, facts) == 516);
static_assert(sizeof(PreviousFile) == 540);
static_assert(offsetof(UnlistedLines, count) == 4);
static_assert(offsetof(UnlistedLines, shown) == 8);
static_assert(offsetof(UnlistedLines, passedOver) == 5140);
static_assert(sizeof(UnlistedLines) == 5144);
