// How the search went, said at the end of a listing with message output on: the entries listed,
// the files they name, the time it took, and an error the search tool ended with.
#pragma once

#include <cstdint>

#include "search/reader_platform.h"

struct Tally {
  uint32_t startedAt;  // the clock when the listing started
  uint32_t entries;    // entries handed over
};

// Starts a listing's tally at the clock's `now`.
void StartTally(Tally& tally, uint32_t now);

// One line with the entries, the `files` they name and the seconds since the start (to a tenth),
// saying when nothing was found and when Escape (`stopped`) ended the listing; then, when the
// search ended by itself (`ended`) with a code of 2 or more (grep's error; 1 means no match), a
// line with the code.
void ReportTally(const Tally& tally, uint32_t files, uint32_t now, bool stopped, bool ended,
                 uint32_t exitCode, const ReaderPlatform& platform);
