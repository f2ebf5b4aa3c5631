#include "search/summary.h"

#include <cstdio>

#include "host/texts.h"

void StartTally(Tally& tally, uint32_t now) {
  tally.startedAt = now;
  tally.entries = 0;
}

void ReportTally(const Tally& tally, uint32_t files, uint32_t now, bool ended, uint32_t exitCode,
                 const ReaderPlatform& p) {
  unsigned long tenths = (static_cast<unsigned long>(now - tally.startedAt) + 50) / 100;
  char line[sizeof(kSummaryFormat) + 4 * 10];
  snprintf(line, sizeof(line), kSummaryFormat, static_cast<unsigned long>(tally.entries),
           static_cast<unsigned long>(files), tenths / 10, tenths % 10);
  PrintText(p, line);
  if (!ended || exitCode < 2) return;
  char code[sizeof(kExitCodeFormat) + 10];
  snprintf(code, sizeof(code), kExitCodeFormat, static_cast<unsigned long>(exitCode));
  PrintText(p, code);
}
