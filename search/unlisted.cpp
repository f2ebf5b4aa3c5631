#include "search/unlisted.h"

#include <cstdio>
#include <cstring>

#include "common/path.h"
#include "host/texts.h"

namespace {

// A line of sarvik's own with a count between two texts.
template <size_t kBefore, size_t kAfter>
void PrintCount(const char (&before)[kBefore], uint32_t count, const char (&after)[kAfter],
                const ReaderPlatform& platform) {
  char line[kBefore + 10 + kAfter];
  snprintf(line, sizeof(line), "%s%lu%s", before, static_cast<unsigned long>(count), after);
  PrintText(platform, line);
}

// Until a listing has an entry, keeps the first lines that named none, to show them if none comes.
void KeepUnlisted(UnlistedLines& unlisted, const Search& search, const char* line, size_t length,
                  bool listedAny) {
  if (listedAny || search.echo || unlisted.count >= kShownLines) return;
  char* kept = unlisted.shown[unlisted.count];
  memcpy(kept, line, length);
  kept[length] = 0;
}

// A listing that ends without an entry although the search printed lines says why, and shows
// them (message output has shown them already).
void ReportNoEntry(UnlistedLines& unlisted, const Search& search, bool listedAny,
                   const ReaderPlatform& platform) {
  if (listedAny || unlisted.count == 0) return;
  PrintText(platform, kNoEntryMessage);
  if (!search.echo) {
    size_t shown = unlisted.count < kShownLines ? unlisted.count : kShownLines;
    for (size_t i = 0; i < shown; ++i)
      platform.print(platform.user, search.encoding->codePage, unlisted.shown[i],
                     strlen(unlisted.shown[i]));
    if (unlisted.count > shown)
      PrintCount(kMoreLinesBefore, unlisted.count - shown, kMoreLinesAfter, platform);
  }
  unlisted.count = 0;
}

// A listing that passed over matches it could not name says how many, so that a search over a
// deep tree does not lose them unsaid.
void ReportPassedOver(UnlistedLines& unlisted, const ReaderPlatform& platform) {
  if (unlisted.passedOver == 0) return;
  PrintCount(kPassedOverBefore, unlisted.passedOver, kPassedOverAfter, platform);
  unlisted.passedOver = 0;
}

}  // namespace

void StartUnlisted(UnlistedLines& unlisted) {
  unlisted.restShape = RestShape::kNone;
  unlisted.count = 0;
  unlisted.passedOver = 0;
}

void NoteLine(UnlistedLines& unlisted, const Search& search, LineShape shape,
              const BufferedLine& line, bool listedAny) {
  if (shape == LineShape::kTooLong) ++unlisted.passedOver;
  if (shape == LineShape::kUndecided) {
    // From the file part on: a drive's colon is the path's, as when a line is named.
    size_t from = line.length >= 3 ? DriveColonEnd(search.buffer) : 0;
    unlisted.restShape = RestShape::kFilePart;
    FollowRest(unlisted, search.buffer + from, line.next - from, false);
  }
  KeepUnlisted(unlisted, search, search.buffer, line.shown, listedAny);
  ++unlisted.count;
}

void FollowRest(UnlistedLines& unlisted, const char* text, size_t length, bool ends) {
  for (size_t i = 0; i < length && unlisted.restShape != RestShape::kNone; ++i) {
    char ch = text[i];
    bool digit = ch >= '0' && ch <= '9';
    switch (unlisted.restShape) {
      case RestShape::kFilePart:
        if (ch == ':') unlisted.restShape = RestShape::kLineNumberStart;
        break;
      case RestShape::kLineNumberStart:
        unlisted.restShape = digit ? RestShape::kLineNumber : RestShape::kNone;
        break;
      case RestShape::kLineNumber:
        if (digit) break;
        if (ch == ':') ++unlisted.passedOver;
        unlisted.restShape = RestShape::kNone;
        break;
      case RestShape::kNone:
        break;
    }
  }
  if (ends) unlisted.restShape = RestShape::kNone;
}

void ReportUnlisted(UnlistedLines& unlisted, const Search& search, bool listedAny,
                    const ReaderPlatform& platform) {
  ReportNoEntry(unlisted, search, listedAny, platform);
  ReportPassedOver(unlisted, platform);
}
