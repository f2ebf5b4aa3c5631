#include "search/reader.h"

namespace {

Taken Stopped(Waited waited) {
  return waited == Waited::kEscape ? Taken::kEscape : Taken::kClosed;
}

// The rest of a line whose end was not buffered is not needed: it is read and dropped up to its
// line feed, after which the next line starts at the front of the buffer. Whether the line was a
// match too long to list is still followed through it.
Waited DropRestOfLine(ReaderState& r, const Search& s, const ReaderPlatform& p) {
  for (;;) {
    size_t rest = RestOfLineBuffered(r.output, s);
    bool ends = rest < r.output.length || *s.outputRead == nullptr;  // its line feed, or the end
    FollowRest(r.unlisted, s.buffer, rest, ends);
    if (DropRestBuffered(r.output, s, rest)) return Waited::kOutput;
    Waited waited = FillOutputBuffer(r.output, r.wait, s, p);
    if (waited != Waited::kOutput) return waited;
  }
}

}  // namespace

void StartListing(ReaderState& r, const Search& s, const ReaderPlatform& p) {
  StartWait(r.wait, p);
  StartOutput(r.output, s);
  StartNaming(r.previous);
  StartUnlisted(r.unlisted);
  StartTally(r.tally, p.now(p.user));
}

Waited ReadFirstOutput(ReaderState& r, const Search& s, const ReaderPlatform& p) {
  return FillOutputBuffer(r.output, r.wait, s, p);
}

Taken TakeNextLine(ReaderState& r, const Search& s, FindRecord* record, const ReaderPlatform& p) {
  // While output keeps coming the lines are all buffered already: the host is still served, and
  // Escape looked at, by the clock, before anything is cut.
  Waited watched = WatchWhenDue(r.wait, s, p);
  if (watched != Waited::kOutput) return Stopped(watched);
  for (;;) {
    // The previous line's rest, left behind when it was handed over.
    if (r.output.droppingRest) {
      Waited waited = DropRestOfLine(r, s, p);
      if (waited != Waited::kOutput) return Stopped(waited);
    }
    BufferedLine line;
    Waited waited = BufferLine(r.output, r.wait, s, p, line);
    if (waited != Waited::kOutput) return Stopped(waited);
    if (line.exhausted) {
      ReportUnlisted(r.unlisted, s, r.tally.entries > 0, p);
      return Taken::kEnd;
    }

    // A tool's notice or error, an empty line or a context separator among the results names no
    // entry; neither does a name that the field would cut. They are passed over, not the end.
    uint32_t codePage = s.encoding->codePage;
    LineShape shape = NameLine(r.previous, s, s.buffer, line.length, line.cut, record, codePage, p);
    if (s.echo) p.print(p.user, codePage, s.buffer, line.length);  // as the entry's name reads
    if (shape != LineShape::kEntry) NoteLine(r.unlisted, s, shape, line, r.tally.entries > 0);
    if (*s.closing) return Taken::kClosed;  // from a message that the echo's call dispatched
    // The rest of a line longer than the buffer is dropped by the next look at the output.
    if (line.cut) r.output.droppingRest = 1;
    DropLine(r.output, s, line);
    if (shape != LineShape::kEntry) continue;
    ReadWaiting(r.output, r.wait, s, p);
    ++r.tally.entries;
    return Taken::kEntry;
  }
}

void ReportListing(const ReaderState& r, bool ended, uint32_t exitCode, const ReaderPlatform& p) {
  ReportTally(r.tally, r.previous.runs, p.now(p.user), ended, exitCode, p);
}
