// Reading the search's output into entries: the output buffer and its lines are the reader's own;
// it waits for output through the wait, hands each line to be named, and reports at the end what
// was not listed. A line is judged only once its end is buffered, the buffer is full or the output
// has ended, so that the same output cuts the same whatever its chunks.
#pragma once

#include <cstdint>

#include "common/records.h"
#include "search/line_entry.h"
#include "search/output.h"
#include "search/reader_platform.h"
#include "search/search.h"
#include "search/summary.h"
#include "search/unlisted.h"
#include "search/wait.h"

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

// Everything the reader keeps between the calls of one listing.
struct ReaderState {
  WaitState wait;
  OutputState output;
  PreviousFile previous;
  UnlistedLines unlisted;
  Tally tally;
};

// What TakeNextLine found.
enum class Taken : uint8_t {
  kEntry,   // the record holds the next entry
  kEnd,     // the output has ended
  kEscape,  // the user pressed Escape: the child is ended
  kClosed,  // the host closed the listing from a message the wait dispatched
};

// Starts a listing: forgets what a previous run left (its unread output, how its output was paced,
// the last file looked at, the lines that named no entry) and the Escape presses made before.
void StartListing(ReaderState& reader, const Search& search, const ReaderPlatform& platform);

// Waits for the first output of a listing, then reads one chunk of it.
Waited ReadFirstOutput(ReaderState& reader, const Search& search, const ReaderPlatform& platform);

// Takes the next result line that names an entry: its EntryName (up to the second colon, with a
// line number before it) goes into record->name and its real file's size, time and attributes
// into the record. An entry is handed over as soon as it is cut: what the pipe already holds may
// be read, but any wait for more output (and any look at Escape) belongs to the next call. Lines
// that name no entry (no two colons, no line number, a name that does not fit the field) are
// echoed and passed over; the end of the output says what was not listed.
Taken TakeNextLine(ReaderState& reader, const Search& search, FindRecord* record,
                   const ReaderPlatform& platform);

// How the listing went, at its end: the entries, the files they name and the time it took, and
// whether Escape stopped it (`stopped`); and the code a search that ended by itself (`ended`)
// gave, when it is an error.
void ReportListing(const ReaderState& reader, bool stopped, bool ended, uint32_t exitCode,
                   const ReaderPlatform& platform);
