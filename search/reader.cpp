#include "search/reader.h"

#include "search/line_entry.h"
#include "search/unlisted.h"

namespace {

Taken Stopped(Waited waited) {
  return waited == Waited::kEscape ? Taken::kEscape : Taken::kClosed;
}

// The rest of a line whose end was not buffered is not needed: it is read and dropped up to its
// line feed, after which the next line starts at the front of the buffer. Whether the line was a
// match too long to list is still followed through it.
Waited DropRestOfLine(SearchContext& c, const ReaderPlatform& p) {
  for (;;) {
    size_t rest = RestOfLineBuffered(c);
    FollowRest(c.unlisted, c.outputBuffer, rest);
    if (DropRestBuffered(c, rest)) {
      c.unlisted.restShape = RestShape::kNone;
      return Waited::kOutput;
    }
    Waited waited = FillOutputBuffer(c, p);
    if (waited != Waited::kOutput) return waited;
  }
}

}  // namespace

void StartListing(SearchContext& c, const ReaderPlatform& p) {
  StartWait(c, p);
  StartOutput(c);
  StartNaming(c);
  StartUnlisted(c);
}

Taken TakeNextLine(SearchContext& c, FindRecord* record, const ReaderPlatform& p) {
  // While output keeps coming the lines are all buffered already: the host is still served, and
  // Escape looked at, by the clock, before anything is cut.
  Waited watched = WatchWhenDue(c, p);
  if (watched != Waited::kOutput) return Stopped(watched);
  char* buffer = c.outputBuffer;
  for (;;) {
    // The previous line's rest, left behind when it was handed over.
    if (c.output.droppingRest) {
      Waited waited = DropRestOfLine(c, p);
      if (waited != Waited::kOutput) return Stopped(waited);
    }
    BufferedLine line;
    Waited waited = BufferLine(c, p, line);
    if (waited != Waited::kOutput) return Stopped(waited);
    if (line.exhausted) {
      ReportUnlisted(c, p);
      return Taken::kEnd;
    }

    // A tool's notice or error, an empty line or a context separator among the results names no
    // entry; neither does a name that the field would cut. They are passed over, not the end.
    uint32_t codePage = c.encoding.codePage;
    LineShape shape =
        NameLine(c, buffer, line.length, line.cut, record, codePage, c.unlisted.restShape, p);
    char saved = buffer[line.length];
    buffer[line.length] = 0;
    if (c.messageOutput != 0) p.print(p.user, codePage, buffer);  // as the entry's name reads
    NoteLine(c, shape, buffer, line.length);
    buffer[line.length] = saved;
    if (c.call.closing) return Taken::kClosed;  // from a message that the echo's call dispatched
    // The rest of a line longer than the buffer is dropped by the next look at the output.
    if (line.cut) c.output.droppingRest = 1;
    DropLine(c, line);
    if (shape != LineShape::kEntry) continue;
    ReadWaiting(c, line.buffered - line.next, p);
    const FileFacts& file = c.previous.facts;
    record->sizeLow = file.sizeLow;
    record->sizeHigh = file.sizeHigh;
    record->writeTimeLow = file.writeTimeLow;
    record->writeTimeHigh = file.writeTimeHigh;
    record->attributes = file.attributes;
    return Taken::kEntry;
  }
}
