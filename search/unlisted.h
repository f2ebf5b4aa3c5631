// What a listing could not list, said at its end: when no line named an entry, why, with the first
// lines the search printed; and how many matches were passed over because they could not be named.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/line_entry.h"
#include "search/output.h"
#include "search/reader_platform.h"
#include "search/search.h"

// The first lines of an output that named no entry, kept to show why a listing stays empty.
constexpr size_t kShownLines = 10;

// How much of "file:line:" a line too long for the buffer has shown so far.
enum class RestShape : uint8_t {
  kNone,             // nothing more to follow: it is no match, or the question is settled
  kFilePart,         // no colon yet
  kLineNumberStart,  // its first colon, and nothing after it yet
  kLineNumber,       // digits after the first colon
};

struct UnlistedLines {
  RestShape restShape;  // how far a line cut by the buffer showed a file, a line number and a colon
  // Until the listing has an entry, how many lines named none, and the first of them as read
  // (unless message output shows them anyway), to say why it stays empty.
  uint32_t count;
  char shown[kShownLines][kOutputBufferLength + 1];
  // Lines with a file, a line number and a colon that could not be named: too long for the field,
  // or their second colon past the buffer.
  uint32_t passedOver;
};

// Starts a listing with nothing unlisted.
void StartUnlisted(UnlistedLines& unlisted);

// Notes a line at the front of the buffer that names no entry (any shape but kEntry), as read;
// `listedAny`: the listing has an entry already. A kUndecided line is followed from its start
// through all its buffered bytes, a character cut by the buffer's end included: its rest, past the
// buffer, may still show it a match.
void NoteLine(UnlistedLines& unlisted, const Search& search, LineShape shape,
              const BufferedLine& line, bool listedAny);

// Follows a cut line's rest (up to, not including, its line feed) for the colon that makes it a
// match passed over; `ends`: the line feed (or the output's end) follows, and nothing is left to
// follow.
void FollowRest(UnlistedLines& unlisted, const char* text, size_t length, bool ends);

// At the end of the output: says why a listing with no entry (`listedAny` false) stays empty, and
// how many matches were passed over, each whatever message output says. Once.
void ReportUnlisted(UnlistedLines& unlisted, const Search& search, bool listedAny,
                    const ReaderPlatform& platform);
