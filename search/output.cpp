#include "search/output.h"

#include <cstring>

namespace {

// memchr, typed for the buffer it searches.
char* FindLineFeed(char* text, size_t length) {
  return static_cast<char*>(memchr(text, '\n', length));
}

// A UTF-8 byte-order mark at the start of the output belongs to no line. While fewer than its
// three bytes have come, what has come may still be the start of one.
void DropByteOrderMark(SearchContext& c, size_t length) {
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  bool marked = memcmp(c.outputBuffer, kMark, length < 3 ? length : 3) == 0;
  if (marked && length < 3) return;
  if (marked) memmove(c.outputBuffer, c.outputBuffer + 3, length - 3 + 1);
  c.output.byteOrderMarkChecked = 1;
}

// Reads one chunk into the buffer at `n`; a failed read is the end of the output.
void ReadChunk(SearchContext& c, size_t n, const ReaderPlatform& p) {
  size_t space = kOutputBufferLength - n;
  if (c.outputRead == nullptr || space == 0) return;
  uint32_t got = 0;
  char* into = c.outputBuffer + n;
  if (!p.read(p.user, c.outputRead, into, space < kChunkSize ? space : kChunkSize, &got)) {
    p.closePipe(p.user, c.outputRead);
    c.outputRead = nullptr;
    return;
  }
  if (got > 0) RestartPace(c, got);
  // A zero byte would end the buffered text and lose everything after it: keep it as a blank.
  char* end = into + got;
  for (char* zero = into;
       (zero = static_cast<char*>(memchr(zero, 0, static_cast<size_t>(end - zero)))) != nullptr;)
    *zero++ = ' ';
  into[got] = 0;
  if (!c.output.byteOrderMarkChecked && c.encoding.structure == ByteStructure::kUtf8)
    DropByteOrderMark(c, n + got);
}

// FillOutputBuffer for a caller that already knows the buffered length `n`.
Waited FillAt(SearchContext& c, size_t n, const ReaderPlatform& p) {
  Waited waited = WaitForOutput(c, p);
  if (waited == Waited::kOutput) ReadChunk(c, n, p);
  return waited;
}

}  // namespace

void StartOutput(SearchContext& c) {
  c.outputBuffer[0] = 0;
  c.output.byteOrderMarkChecked = 0;
  c.output.droppingRest = 0;
}

bool IsLeadByteAt(const OutputEncoding& e, const char* start, const char* p) {
  if (!IsLeadByte(e, *p)) return false;
  const char* run = p;
  while (run > start && IsLeadByte(e, run[-1])) --run;
  return (p - run) % 2 == 0;
}

size_t PartialCharacterAtEnd(const OutputEncoding& e, const char* line, size_t length) {
  if (length == 0) return 0;
  switch (e.structure) {
    case ByteStructure::kSingleByte:
      return 0;
    case ByteStructure::kDoubleByte:
      return IsLeadByteAt(e, line, line + length - 1) ? 1 : 0;
    case ByteStructure::kUtf8: {
      size_t continuations = 0;
      while (continuations < 3 && continuations < length &&
             (line[length - 1 - continuations] & 0xC0) == 0x80)
        ++continuations;
      if (continuations == length) return 0;
      unsigned char lead = static_cast<unsigned char>(line[length - 1 - continuations]);
      size_t needed = lead >= 0xC0 && lead <= 0xDF   ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF7 ? 4
                                                     : 1;
      return needed > continuations + 1 ? continuations + 1 : 0;
    }
  }
  return 0;
}

Waited FillOutputBuffer(SearchContext& c, const ReaderPlatform& p) {
  return FillAt(c, strlen(c.outputBuffer), p);
}

Waited BufferLine(SearchContext& c, const ReaderPlatform& p, BufferedLine& line) {
  char* buffer = c.outputBuffer;
  size_t length = strlen(buffer);
  char* lineFeed = FindLineFeed(buffer, length);
  while (lineFeed == nullptr && c.outputRead != nullptr && length < kOutputBufferLength) {
    Waited waited = FillAt(c, length, p);
    if (waited != Waited::kOutput) return waited;
    length = strlen(buffer);
    lineFeed = FindLineFeed(buffer, length);
  }
  line.buffered = length;
  line.exhausted = c.outputRead == nullptr && length == 0;
  line.cut = lineFeed == nullptr && c.outputRead != nullptr;
  line.length = length;
  line.next = length;
  if (lineFeed != nullptr) {
    line.length = static_cast<size_t>(lineFeed - buffer);
    line.next = line.length + 1;
    if (line.length > 0 && buffer[line.length - 1] == '\r') --line.length;
  }
  // A line cut by the buffer's end may stop inside a character; that part of it is not echoed.
  // Only a byte with its high bit set begins or continues a character of more than one byte.
  if (line.length > 0 && (buffer[line.length - 1] & 0x80) != 0)
    line.length -= PartialCharacterAtEnd(c.encoding, buffer, line.length);
  return Waited::kOutput;
}

void DropLine(SearchContext& c, const BufferedLine& line) {
  memmove(c.outputBuffer, c.outputBuffer + line.next, line.buffered - line.next + 1);
}

void ReadWaiting(SearchContext& c, size_t buffered, const ReaderPlatform& p) {
  if (buffered > kRefillThreshold || c.outputRead == nullptr) return;
  // A broken pipe's read fails at once: the end is noted now.
  if (c.wait.unread > 0 || !p.peek(p.user, c.outputRead, &c.wait.unread) || c.wait.unread > 0)
    ReadChunk(c, buffered, p);
}

size_t RestOfLineBuffered(const SearchContext& c) {
  const char* lineFeed = strchr(c.outputBuffer, '\n');
  return lineFeed != nullptr ? static_cast<size_t>(lineFeed - c.outputBuffer)
                             : strlen(c.outputBuffer);
}

bool DropRestBuffered(SearchContext& c, size_t length) {
  char* buffer = c.outputBuffer;
  if (buffer[length] == '\n') {
    memmove(buffer, buffer + length + 1, strlen(buffer + length + 1) + 1);
  } else {
    buffer[0] = 0;
    if (c.outputRead != nullptr) return false;
  }
  c.output.droppingRest = 0;
  return true;
}
