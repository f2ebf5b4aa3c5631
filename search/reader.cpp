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

bool MarkMayGo(const OutputState& output, const Search& search) {
  return !output.byteOrderMarkChecked && search.encoding->structure == ByteStructure::kUtf8;
}

// A UTF-8 byte-order mark at the start of the output belongs to no line. While fewer than its
// three bytes have come, what has come may still be the start of one.
void DropByteOrderMark(OutputState& output, char* buffer) {
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  size_t length = output.length;
  bool marked = memcmp(buffer, kMark, length < 3 ? length : 3) == 0;
  if (marked && length < 3) return;
  if (marked) {
    memmove(buffer, buffer + 3, length - 3 + 1);
    output.length = static_cast<uint16_t>(length - 3);
  }
  output.byteOrderMarkChecked = 1;
}

// Reads one chunk after what is buffered; a failed read is the end of the output.
void ReadChunk(OutputState& output, WaitState& wait, const Search& search,
               const ReaderPlatform& platform) {
  size_t space = kOutputBufferLength - output.length;
  if (*search.outputRead == nullptr || space == 0) return;
  uint32_t got = 0;
  char* into = search.buffer + output.length;
  if (!platform.read(platform.user, *search.outputRead, into,
                     space < kChunkSize ? space : kChunkSize, &got)) {
    platform.closePipe(platform.user, *search.outputRead);
    *search.outputRead = nullptr;
    return;
  }
  if (got > 0) RestartPace(wait, got);
  // A zero byte would end the buffered text and lose everything after it: keep it as a blank.
  char* end = into + got;
  for (char* zero = into;
       (zero = static_cast<char*>(memchr(zero, 0, static_cast<size_t>(end - zero)))) != nullptr;)
    *zero++ = ' ';
  into[got] = 0;
  output.length = static_cast<uint16_t>(output.length + got);
  if (MarkMayGo(output, search)) DropByteOrderMark(output, search.buffer);
}

// Waits for output, then reads one chunk after what is buffered.
Waited FillOutputBuffer(OutputState& output, WaitState& wait, const Search& search,
                        const ReaderPlatform& platform) {
  Waited waited = WaitForOutput(wait, search, platform);
  if (waited == Waited::kOutput) ReadChunk(output, wait, search, platform);
  return waited;
}

// Buffers the next line until it can be judged (waiting for output as it must) and tells where it
// ends.
Waited BufferLine(OutputState& output, WaitState& wait, const Search& search,
                  const ReaderPlatform& platform, BufferedLine& line) {
  char* buffer = search.buffer;
  char* lineFeed = FindLineFeed(buffer, output.length);
  while (lineFeed == nullptr && *search.outputRead != nullptr &&
         output.length < kOutputBufferLength) {
    // What was searched is not searched again, unless a byte-order mark may still go from its
    // front.
    size_t searched = MarkMayGo(output, search) ? 0 : output.length;
    Waited waited = FillOutputBuffer(output, wait, search, platform);
    if (waited != Waited::kOutput) return waited;
    lineFeed = FindLineFeed(buffer + searched, output.length - searched);
  }
  size_t length = output.length;
  line.buffered = length;
  line.exhausted = *search.outputRead == nullptr && length == 0;
  line.cut = lineFeed == nullptr && *search.outputRead != nullptr;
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
    line.shown -= PartialCharacterAtEnd(*search.encoding, buffer, line.length);
  return Waited::kOutput;
}

// Takes the line out of the buffer: the next one starts at its front.
void DropLine(OutputState& output, const Search& search, const BufferedLine& line) {
  memmove(search.buffer, search.buffer + line.next, line.buffered - line.next + 1);
  output.length = static_cast<uint16_t>(line.buffered - line.next);
}

// Reads what the pipe already holds when kRefillThreshold bytes or fewer are buffered, without
// waiting and without looking at the host or Escape.
void ReadWaiting(OutputState& output, WaitState& wait, const Search& search,
                 const ReaderPlatform& platform) {
  if (output.length > kRefillThreshold || *search.outputRead == nullptr) return;
  // A broken pipe's read fails at once: the end is noted now.
  if (OutputWaiting(wait, search, platform)) ReadChunk(output, wait, search, platform);
}

// Drops a cut line's buffered rest, up to its line feed. True once the line feed (or the output's
// end) is reached: the next line then starts at the front of the buffer; else the buffer is empty.
// Whether the line was a match too long to list is followed through what is dropped.
bool DropRestBuffered(ReaderState& reader, const Search& search) {
  OutputState& output = reader.output;
  char* buffer = search.buffer;
  const char* lineFeed = FindLineFeed(buffer, output.length);
  size_t rest = lineFeed != nullptr ? static_cast<size_t>(lineFeed - buffer) : output.length;
  FollowRest(reader.unlisted, buffer, rest, lineFeed != nullptr || *search.outputRead == nullptr);
  if (lineFeed != nullptr) {
    output.length = static_cast<uint16_t>(output.length - rest - 1);
    memmove(buffer, buffer + rest + 1, output.length + 1u);
  } else {
    buffer[0] = 0;
    output.length = 0;
    if (*search.outputRead != nullptr) return false;
  }
  output.droppingRest = 0;
  return true;
}

// The rest of a line whose end was not buffered is not needed: it is read and dropped up to its
// line feed, after which the next line starts at the front of the buffer.
Waited DropRestOfLine(ReaderState& reader, const Search& search, const ReaderPlatform& platform) {
  while (!DropRestBuffered(reader, search)) {
    Waited waited = FillOutputBuffer(reader.output, reader.wait, search, platform);
    if (waited != Waited::kOutput) return waited;
  }
  return Waited::kOutput;
}

}  // namespace

void StartListing(ReaderState& reader, const Search& search, const ReaderPlatform& platform) {
  StartWait(reader.wait, platform);
  search.buffer[0] = 0;
  reader.output = {};
  StartNaming(reader.previous);
  StartUnlisted(reader.unlisted);
  StartTally(reader.tally, platform.now(platform.user));
}

Waited ReadFirstOutput(ReaderState& reader, const Search& search, const ReaderPlatform& platform) {
  return FillOutputBuffer(reader.output, reader.wait, search, platform);
}

Taken TakeNextLine(ReaderState& reader, const Search& search, FindRecord* record,
                   const ReaderPlatform& platform) {
  // While output keeps coming the lines are all buffered already: the host is still served, and
  // Escape looked at, by the clock, before anything is cut.
  Waited watched = WatchWhenDue(reader.wait, search, platform);
  if (watched != Waited::kOutput) return Stopped(watched);
  for (;;) {
    // The previous line's rest, left behind when it was handed over.
    if (reader.output.droppingRest) {
      Waited waited = DropRestOfLine(reader, search, platform);
      if (waited != Waited::kOutput) return Stopped(waited);
    }
    BufferedLine line;
    Waited waited = BufferLine(reader.output, reader.wait, search, platform, line);
    if (waited != Waited::kOutput) return Stopped(waited);
    if (line.exhausted) {
      ReportUnlisted(reader.unlisted, search, reader.tally.entries > 0, platform);
      return Taken::kEnd;
    }

    // A tool's notice or error, an empty line or a context separator among the results names no
    // entry; neither does a name that the field would cut. They are passed over, not the end.
    uint32_t codePage = search.encoding->codePage;
    LineShape shape = NameLine(reader.previous, search, search.buffer, line.length, line.cut,
                               record, codePage, platform);
    if (search.echo)
      platform.print(platform.user, codePage, search.buffer,
                     line.shown);  // as the entry's name reads
    if (shape != LineShape::kEntry)
      NoteLine(reader.unlisted, search, shape, line, reader.tally.entries > 0);
    if (*search.closing) return Taken::kClosed;  // from a message that the echo's call dispatched
    // The rest of a line longer than the buffer is dropped by the next look at the output.
    if (line.cut) reader.output.droppingRest = 1;
    DropLine(reader.output, search, line);
    if (shape != LineShape::kEntry) continue;
    ReadWaiting(reader.output, reader.wait, search, platform);
    ++reader.tally.entries;
    return Taken::kEntry;
  }
}

void ReportListing(const ReaderState& reader, bool stopped, bool ended, uint32_t exitCode,
                   const ReaderPlatform& platform) {
  ReportTally(reader.tally, reader.previous.runs, platform.now(platform.user), stopped, ended,
              exitCode, platform);
}
