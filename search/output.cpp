#include "search/output.h"

#include <cstring>

namespace {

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

}  // namespace

void StartOutput(OutputState& o, const Search& s) {
  s.buffer[0] = 0;
  o.length = 0;
  o.byteOrderMarkChecked = 0;
  o.droppingRest = 0;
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

Waited FillOutputBuffer(OutputState& o, WaitState& w, const Search& s, const ReaderPlatform& p) {
  Waited waited = WaitForOutput(w, s, p);
  if (waited == Waited::kOutput) ReadChunk(o, w, s, p);
  return waited;
}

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
  // A line cut by the buffer's end may stop inside a character; that part of it is not echoed.
  // Only a byte with its high bit set begins or continues a character of more than one byte.
  if (line.length > 0 && (buffer[line.length - 1] & 0x80) != 0)
    line.length -= PartialCharacterAtEnd(*s.encoding, buffer, line.length);
  return Waited::kOutput;
}

void DropLine(OutputState& o, const Search& s, const BufferedLine& line) {
  memmove(s.buffer, s.buffer + line.next, line.buffered - line.next + 1);
  o.length = static_cast<uint16_t>(line.buffered - line.next);
}

void ReadWaiting(OutputState& o, WaitState& w, const Search& s, const ReaderPlatform& p) {
  if (o.length > kRefillThreshold || *s.outputRead == nullptr) return;
  // A broken pipe's read fails at once: the end is noted now.
  if (w.unread > 0 || !p.peek(p.user, *s.outputRead, &w.unread) || w.unread > 0)
    ReadChunk(o, w, s, p);
}

size_t RestOfLineBuffered(const OutputState& o, const Search& s) {
  const char* lineFeed = FindLineFeed(s.buffer, o.length);
  return lineFeed != nullptr ? static_cast<size_t>(lineFeed - s.buffer) : o.length;
}

bool DropRestBuffered(OutputState& o, const Search& s, size_t length) {
  char* buffer = s.buffer;
  if (length < o.length) {  // its line feed
    o.length = static_cast<uint16_t>(o.length - length - 1);
    memmove(buffer, buffer + length + 1, o.length + 1u);
  } else {
    buffer[0] = 0;
    o.length = 0;
    if (*s.outputRead != nullptr) return false;
  }
  o.droppingRest = 0;
  return true;
}
