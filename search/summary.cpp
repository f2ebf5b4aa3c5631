/*
 * Keeps a listing's start time and entry count, and at its end prints one summary line in code
 * page 932 (stopped, nothing found, or entries and files), each with seconds to a tenth, then the
 * exit code of a search that ended by itself with an error.
 */
#include "search/summary.h"

#include <cstdio>

#include "host/texts.h"

void StartTally(Tally& tally, uint32_t now) {
  tally.startedAt = now;
  tally.entries = 0;
}

void ReportTally(const Tally& tally, uint32_t files, uint32_t now, bool stopped, bool ended,
                 uint32_t exitCode, const ReaderPlatform& platform) {
  // The unsigned subtraction holds across the clock's wrap; 1234 ms gives (1234 + 50) / 100 = 12
  // tenths, printed as 1.2.
  unsigned long tenths = (static_cast<unsigned long>(now - tally.startedAt) + 50) / 100;
  unsigned long entries = tally.entries;
  // The format's text, with room for ten digits for each of four numbers.
  char line[sizeof(kStoppedFormat) + 4 * 10];
  if (stopped)
    snprintf(line, sizeof(line), kStoppedFormat, entries, static_cast<unsigned long>(files),
             tenths / 10, tenths % 10);
  else if (entries == 0)
    snprintf(line, sizeof(line), kNothingFoundFormat, tenths / 10, tenths % 10);
  else
    snprintf(line, sizeof(line), kSummaryFormat, entries, static_cast<unsigned long>(files),
             tenths / 10, tenths % 10);
  PrintText(platform, line);
  if (!ended || exitCode < 2) return;
  char code[sizeof(kExitCodeFormat) + 10];
  snprintf(code, sizeof(code), kExitCodeFormat, static_cast<unsigned long>(exitCode));
  PrintText(platform, code);
}
