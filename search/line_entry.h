// A line to an entry: which lines name one (a file part, a line number, a colon), the name in the
// reading of the output that names its file, and that file's facts, reused while one file's
// matches follow each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"
#include "search/reader_platform.h"
#include "search/search.h"

// The previous entry's file part as the search printed it, the size, time and attributes its file
// gave, and the code page whose reading named the file (0: none yet), reused while one file's
// matches follow each other: the attribute query is the dearest call of a listing.
struct PreviousFile {
  char filePart[kOutputBufferLength + 1];
  FileFacts facts;
  uint32_t codePage;
  // Runs of entries of one file named since the listing started, as tools print a file's matches
  // together.
  uint32_t runs;
};

// What a line is to the listing.
enum class LineShape : uint8_t {
  kEntry,     // named in the record, with its file's facts
  kNoEntry,   // no file, line number and colon
  kTooLong,   // a file, a line number and a colon, but the name does not fit the field
  kUndecided  // cut by the buffer before its second colon, which may lie in the rest of the line
};

// Starts a listing's naming: the previous file's facts are not reused across runs.
void StartNaming(PreviousFile& previous);

// The entry the `length` bytes of `line` name, when they name one: two colons (a drive's does not
// count) with a line number between them, and a name that fits the field. Where the search prints
// columns, digits and a colon after the second colon are its byte column: the EntryName keeps the
// editor's column it stands for (characters of the line's text), or none where the text does not
// hold that byte.
// `cut`: the line's end is not buffered. For kEntry the record holds the EntryName (with ": " and
// the line's text after it where the search asks for it) and its real file's size, time and
// attributes; `codePage` gets the code page whose reading named the file (the line's echo reads
// the same). Where the configured code page's reading of the name names no file but the other
// code page's names one, the entry takes that reading.
LineShape NameLine(PreviousFile& previous, const Search& search, const char* line, size_t length,
                   bool cut, FindRecord* record, uint32_t& codePage,
                   const ReaderPlatform& platform);
