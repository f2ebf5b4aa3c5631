// A line to an entry: which lines name one (a file part, a line number, a colon), the name in the
// reading of the output that names its file, and that file's facts, reused while one file's
// matches follow each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"
#include "search/reader_platform.h"

// What a line is to the listing.
enum class LineShape : uint8_t {
  kEntry,     // named in the record, its file's facts in context.previous.facts
  kNoEntry,   // no file, line number and colon
  kTooLong,   // a file, a line number and a colon, but the name does not fit the field
  kUndecided  // its second colon may lie in the rest of the line, past the buffer
};

// Starts a listing's naming: the previous file's facts are not reused across runs.
void StartNaming(SearchContext& context);

// The entry a line names, when it names one: two colons (a drive's does not count) with a line
// number between them, and a name that fits the field. `cut`: the line's end is not buffered;
// then, for kUndecided, `rest` tells how far the start showed a file, a line number and a colon.
// `codePage` gets the code page whose reading named the entry (the line's echo reads the same).
// Where the configured code page's reading of the name names no file but the other code page's
// names one, the entry takes that reading.
LineShape NameLine(SearchContext& context, char* line, size_t length, bool cut, FindRecord* record,
                   uint32_t& codePage, RestShape& rest, const ReaderPlatform& platform);
