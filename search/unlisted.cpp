#include "search/unlisted.h"

#include <cstdio>
#include <cstring>

#include "common/path.h"
#include "host/texts.h"

namespace {

// A line of sarvik's own with a count between two texts.
template <size_t kBefore, size_t kAfter>
void PrintCount(const char (&before)[kBefore], uint32_t count, const char (&after)[kAfter],
                const ReaderPlatform& p) {
  char line[kBefore + 10 + kAfter];
  snprintf(line, sizeof(line), "%s%lu%s", before, static_cast<unsigned long>(count), after);
  PrintText(p, line);
}

// Until a listing has an entry, keeps the first lines that named none, to show them if none comes.
void KeepUnlisted(UnlistedLines& u, const Search& s, const char* line, size_t length,
                  bool listedAny) {
  if (listedAny || s.echo || u.count >= kShownLines) return;
  char* kept = u.shown[u.count];
  memcpy(kept, line, length);
  kept[length] = 0;
}

// A listing that ends without an entry although the search printed lines says why, and shows
// them (message output has shown them already).
void ReportNoEntry(UnlistedLines& u, const Search& s, bool listedAny, const ReaderPlatform& p) {
  if (listedAny || u.count == 0) return;
  PrintText(p, kNoEntryMessage);
  if (!s.echo) {
    size_t shown = u.count < kShownLines ? u.count : kShownLines;
    for (size_t i = 0; i < shown; ++i)
      p.print(p.user, s.encoding->codePage, u.shown[i], strlen(u.shown[i]));
    if (u.count > shown) PrintCount(kMoreLinesBefore, u.count - shown, kMoreLinesAfter, p);
  }
  u.count = 0;
}

// A listing that passed over matches it could not name says how many, so that a search over a
// deep tree does not lose them unsaid.
void ReportPassedOver(UnlistedLines& u, const ReaderPlatform& p) {
  if (u.passedOver == 0) return;
  PrintCount(kPassedOverBefore, u.passedOver, kPassedOverAfter, p);
  u.passedOver = 0;
}

}  // namespace

void StartUnlisted(UnlistedLines& u) {
  u.restShape = RestShape::kNone;
  u.count = 0;
  u.passedOver = 0;
}

void NoteLine(UnlistedLines& u, const Search& s, LineShape shape, const BufferedLine& line,
              bool listedAny) {
  if (shape == LineShape::kTooLong) ++u.passedOver;
  if (shape == LineShape::kUndecided) {
    // From the file part on: a drive's colon is the path's, as when a line is named.
    size_t from = line.length >= 3 ? DriveColonEnd(s.buffer) : 0;
    u.restShape = RestShape::kFilePart;
    FollowRest(u, s.buffer + from, line.next - from, false);
  }
  KeepUnlisted(u, s, s.buffer, line.shown, listedAny);
  ++u.count;
}

void FollowRest(UnlistedLines& u, const char* text, size_t length, bool ends) {
  for (size_t i = 0; i < length && u.restShape != RestShape::kNone; ++i) {
    char ch = text[i];
    bool digit = ch >= '0' && ch <= '9';
    switch (u.restShape) {
      case RestShape::kFilePart:
        if (ch == ':') u.restShape = RestShape::kLineNumberStart;
        break;
      case RestShape::kLineNumberStart:
        u.restShape = digit ? RestShape::kLineNumber : RestShape::kNone;
        break;
      case RestShape::kLineNumber:
        if (digit) break;
        if (ch == ':') ++u.passedOver;
        u.restShape = RestShape::kNone;
        break;
      case RestShape::kNone:
        break;
    }
  }
  if (ends) u.restShape = RestShape::kNone;
}

void ReportUnlisted(UnlistedLines& u, const Search& s, bool listedAny, const ReaderPlatform& p) {
  ReportNoEntry(u, s, listedAny, p);
  ReportPassedOver(u, p);
}
