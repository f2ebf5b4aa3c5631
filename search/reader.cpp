#include "search/reader.h"

#include <cstring>

namespace {

Taken Stopped(Waited waited) {
  return waited == Waited::kEscape ? Taken::kEscape : Taken::kClosed;
}

// memchr, typed for the buffer it searches.
char* FindLineFeed(char* text, size_t length) {
  return static_cast<char*>(memchr(text, '\n', length));
}

bool MarkMayGo(const OutputState& o, const Search& s) {
  return !o.byteOrderMarkChecked && s.encoding->structure == ByteStructure::kUtf8;
}

// A UTF-8 byte-order mark at the start of the output belongs to no line. While fewer than its
// three bytes have come, what has come may still be the start of one.
void DropByteOrderMark(OutputState& o, char* buffer) {
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  size_t length = o.length;
  bool marked = memcmp(buffer, kMark, length < 3 ? length : 3) == 0;
  if (marked && length < 3) return;
  if (marked) {
    memmove(buffer, buffer + 3, length - 3 + 1);
    o.length = static_cast<uint16_t>(length - 3);
  }
  o.byteOrderMarkChecked = 1;
}

// Reads one chunk after what is buffered; a failed read is the end of the output.
void ReadChunk(OutputState& o, WaitState& w, const Search& s, const ReaderPlatform& p) {
  size_t space = kOutputBufferLength - o.length;
  if (*s.outputRead == nullptr || space == 0) return;
  uint32_t got = 0;
  char* into = s.buffer + o.length;
  if (!p.read(p.user, *s.outputRead, into, space < kChunkSize ? space : kChunkSize, &got)) {
    p.closePipe(p.user, *s.outputRead);
    *s.outputRead = nullptr;
    return;
  }
  if (got > 0) RestartPace(w, got);
  // A zero byte would end the buffered text and lose everything after it: keep it as a blank.
  char* end = into + got;
  for (char* zero = into;
       (zero = static_cast<char*>(memchr(zero, 0, static_cast<size_t>(end - zero)))) != nullptr;)
    *zero++ = ' ';
  into[got] = 0;
  o.length = static_cast<uint16_t>(o.length + got);
  if (MarkMayGo(o, s)) DropByteOrderMark(o, s.buffer);
}

// Waits for output, then reads one chunk after what is buffered.
Waited FillOutputBuffer(OutputState& o, WaitState& w, const Search& s, const ReaderPlatform& p) {
  Waited waited = WaitForOutput(w, s, p);
  if (waited == Waited::kOutput) ReadChunk(o, w, s, p);
  return waited;
}

// Buffers the next line until it can be judged (waiting for output as it must) and tells where it
// ends.
Waited BufferLine(OutputState& o, WaitState& w, const Search& s, const ReaderPlatform& p,
                  BufferedLine& line) {
  char* buffer = s.buffer;
  char* lineFeed = FindLineFeed(buffer, o.length);
  while (lineFeed == nullptr && *s.outputRead != nullptr && o.length < kOutputBufferLength) {
    // What was searched is not searched again, unless a byte-order mark may still go from its
    // front.
    size_t searched = MarkMayGo(o, s) ? 0 : o.length;
    Waited waited = FillOutputBuffer(o, w, s, p);
    if (waited != Waited::kOutput) return waited;
    lineFeed = FindLineFeed(buffer + searched, o.length - searched);
  }
  size_t length = o.length;
  line.buffered = length;
  line.exhausted = *s.outputRead == nullptr && length == 0;
  line.cut = lineFeed == nullptr && *s.outputRead != nullptr;
  line.length = length;
  line.next = length;
  if (lineFeed != nullptr) {
    line.length = static_cast<size_t>(lineFeed - buffer);
    line.next = line.length + 1;
    if (line.length > 0 && buffer[line.length - 1] == '\r') --line.length;
  }
  // A line may stop inside a character (cut by the buffer's end, or by the output's): that part of
  // it is not echoed. Only a byte with its high bit set begins or continues a character of more
  // than one byte. The line's text is judged on its own bytes (line_entry.cpp).
  line.shown = line.length;
  if (line.length > 0 && (buffer[line.length - 1] & 0x80) != 0)
    line.shown -= PartialCharacterAtEnd(*s.encoding, buffer, line.length);
  return Waited::kOutput;
}

// Takes the line out of the buffer: the next one starts at its front.
void DropLine(OutputState& o, const Search& s, const BufferedLine& line) {
  memmove(s.buffer, s.buffer + line.next, line.buffered - line.next + 1);
  o.length = static_cast<uint16_t>(line.buffered - line.next);
}

// Reads what the pipe already holds when kRefillThreshold bytes or fewer are buffered, without
// waiting and without looking at the host or Escape.
void ReadWaiting(OutputState& o, WaitState& w, const Search& s, const ReaderPlatform& p) {
  if (o.length > kRefillThreshold || *s.outputRead == nullptr) return;
  // A broken pipe's read fails at once: the end is noted now.
  if (OutputWaiting(w, s, p)) ReadChunk(o, w, s, p);
}

// Drops a cut line's buffered rest, up to its line feed. True once the line feed (or the output's
// end) is reached: the next line then starts at the front of the buffer; else the buffer is empty.
// Whether the line was a match too long to list is followed through what is dropped.
bool DropRestBuffered(ReaderState& r, const Search& s) {
  OutputState& o = r.output;
  char* buffer = s.buffer;
  const char* lineFeed = FindLineFeed(buffer, o.length);
  size_t rest = lineFeed != nullptr ? static_cast<size_t>(lineFeed - buffer) : o.length;
  FollowRest(r.unlisted, buffer, rest, lineFeed != nullptr || *s.outputRead == nullptr);
  if (lineFeed != nullptr) {
    o.length = static_cast<uint16_t>(o.length - rest - 1);
    memmove(buffer, buffer + rest + 1, o.length + 1u);
  } else {
    buffer[0] = 0;
    o.length = 0;
    if (*s.outputRead != nullptr) return false;
  }
  o.droppingRest = 0;
  return true;
}

// The rest of a line whose end was not buffered is not needed: it is read and dropped up to its
// line feed, after which the next line starts at the front of the buffer.
Waited DropRestOfLine(ReaderState& r, const Search& s, const ReaderPlatform& p) {
  while (!DropRestBuffered(r, s)) {
    Waited waited = FillOutputBuffer(r.output, r.wait, s, p);
    if (waited != Waited::kOutput) return waited;
  }
  return Waited::kOutput;
}

}  // namespace

void StartListing(ReaderState& r, const Search& s, const ReaderPlatform& p) {
  StartWait(r.wait, p);
  s.buffer[0] = 0;
  r.output = {};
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
    if (s.echo) p.print(p.user, codePage, s.buffer, line.shown);  // as the entry's name reads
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

void ReportListing(const ReaderState& r, bool stopped, bool ended, uint32_t exitCode,
                   const ReaderPlatform& p) {
  ReportTally(r.tally, r.previous.runs, p.now(p.user), stopped, ended, exitCode, p);
}
