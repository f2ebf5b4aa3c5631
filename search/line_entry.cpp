#include "search/line_entry.h"

#include <cstring>
#include <cwchar>
#include <iterator>

#include "common/file_line.h"
#include "common/fixed_text.h"
#include "search/name_rule.h"
#include "search/entry_text.h"
#include "search/log_line.h"
#include "search/output.h"

namespace {

// What stands between the file part and the second colon: a line number, one or more digits.
bool IsLineNumber(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return length > 0;
}

bool HasHighBytes(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if ((text[i] & 0x80) != 0) return true;
  return false;
}

// The bytes of an EntryName: the file part, and the colon and line number after it.
struct NameBytes {
  const char* text;
  size_t filePart;
  size_t length;
};

// The name's bytes as wide text in the code page, and where its file part ends in it: the colon
// and the digits after the file part are one character each in a code page that keeps ASCII.
struct WideName {
  Decoded decoded;
  size_t filePart;
  size_t length;
};

WideName Widen(const NameBytes& name, uint32_t codePage, wchar_t* out, size_t capacity,
               const ReaderPlatform& platform) {
  size_t length = 0;
  Decoded decoded =
      platform.toWide(platform.user, codePage, name.text, name.length, out, capacity, &length);
  size_t tail = name.length - name.filePart;
  size_t filePart = length >= tail ? length - tail : 0;
  if (decoded != Decoded::kTooLong && out[filePart] != L':') filePart = FirstColon(out, length);
  return {decoded, filePart, length};
}

// The facts of the real file a wide name's file part stands for (the failure values when it names
// none, or is refused); true when it names one.
bool FindFile(const Search& search, const wchar_t* name, size_t filePart, FileFacts& facts,
              const ReaderPlatform& platform) {
  RealFile real;
  FindRealFile(search.names, name, filePart, {platform.user, platform.lookUp}, real);
  facts = real.facts;
  return real.found;
}

// Takes the other code page's reading of the name when its bytes are valid text there and it
// names an existing file: its name then goes into `wideName` (`length` characters), its facts into
// `facts`.
bool NamesFileReadOtherwise(const Search& search, const NameBytes& name,
                            wchar_t (&wideName)[kPathCapacity], size_t& length, uint32_t& codePage,
                            FileFacts& facts, const ReaderPlatform& platform) {
  if (!HasHighBytes(name.text, name.filePart)) return false;
  wchar_t wide[kPathCapacity];
  FileFacts found;
  WideName other = Widen(name, OtherCodePage(codePage), wide, std::size(wide), platform);
  if (other.decoded != Decoded::kValid || !FindFile(search, wide, other.filePart, found, platform))
    return false;
  facts = found;
  wmemcpy(wideName, wide, other.length + 1);
  length = other.length;
  codePage = OtherCodePage(codePage);
  return true;
}

void PutFacts(FindRecord* record, const FileFacts& file) {
  record->sizeLow = file.sizeLow;
  record->sizeHigh = file.sizeHigh;
  record->writeTimeLow = file.writeTimeLow;
  record->writeTimeHigh = file.writeTimeHigh;
  record->attributes = file.attributes;
}

// Names the entry in the record, with its real file's facts, and tells the code page whose
// reading named the file. The name is read and judged on its own; the record is written once it
// is named. False when the name does not fit the field: cut, it would name another file.
bool NameEntry(PreviousFile& previous, const Search& search, const NameBytes& name,
               FindRecord* record, uint32_t& codePage, const ReaderPlatform& platform) {
  // One file's matches follow each other: the same bytes name the same file, in the reading that
  // named it, with the facts it gave. A reading may hold replacement marks and read alike for
  // names that differ: only the bytes tell.
  bool same = previous.codePage != 0 && memcmp(name.text, previous.filePart, name.filePart) == 0 &&
              previous.filePart[name.filePart] == 0;
  if (same) codePage = previous.codePage;
  wchar_t wideName[kPathCapacity];
  WideName wide = Widen(name, codePage, wideName, std::size(wideName), platform);
  if (wide.decoded == Decoded::kTooLong) return false;
  if (!same) {
    if (!FindFile(search, wideName, wide.filePart, previous.facts, platform))
      NamesFileReadOtherwise(search, name, wideName, wide.length, codePage, previous.facts,
                             platform);
    memcpy(previous.filePart, name.text, name.filePart);
    previous.filePart[name.filePart] = 0;
    previous.codePage = codePage;
    ++previous.runs;
  }
  wmemcpy(record->name, wideName, wide.length + 1);
  PutFacts(record, previous.facts);
  return true;
}

// The column a search that prints columns printed after the second colon (digits, then a colon),
// read once.
struct PrintedColumn {
  size_t nameEnd;       // where the EntryName ends: at the column's colon, else at the second
  uint32_t byteColumn;  // 0 for none, or for more digits than any line the buffer holds
};

PrintedColumn ReadColumn(const Search& search, const char* line, size_t length, size_t second) {
  PrintedColumn column = {second, 0};
  if (!search.columns) return column;
  size_t at = second + 1;
  uint32_t value = 0;
  for (; at < length && line[at] >= '0' && line[at] <= '9'; ++at)
    if (at - second <= 9) value = value * 10 + static_cast<uint32_t>(line[at] - '0');
  if (at > second + 1 && at < length && line[at] == ':')
    column = {at, at - second - 1 <= 9 ? value : 0};
  return column;
}

// The line's text after the EntryName in the record, read in `codePage` (as its bytes are).
void PutLineText(const char* text, size_t length, uint32_t codePage, FindRecord* record,
                 const ReaderPlatform& platform) {
  wchar_t wide[kOutputBufferLength + 1];
  size_t wideLength = 0;
  if (platform.toWide(platform.user, codePage, text, length, wide, std::size(wide), &wideLength) ==
      Decoded::kTooLong)
    return;
  PutEntryText(record->name, wcslen(record->name), wide, wideLength);
}

// Puts ":" and the editor's column of the search's byte column after the EntryName, where the
// line's text (read in `codePage`) holds that byte; a compiler's column as printed, since the text
// is its message, not the source line the column counts. False when the name would not fit the
// field.
bool PutColumn(const Search& search, uint32_t byteColumn, const char* text, size_t length,
               uint32_t codePage, FindRecord* record) {
  uint32_t column = search.compilerLog
                        ? byteColumn
                        : CharacterColumn(text, length, byteColumn, codePage, *search.encoding);
  if (column == 0) return true;  // not converted: listed without it, and opened at the line
  FieldWriter writer = {record->name, std::size(record->name), wcslen(record->name), false};
  PutChar(writer, L':');
  PutDecimal(writer, static_cast<int32_t>(column));
  return !writer.overflow;
}

}  // namespace

void StartNaming(PreviousFile& previous) {
  previous.codePage = 0;
  previous.runs = 0;
}

LineShape NameLine(PreviousFile& previous, const Search& search, const char* line, size_t length,
                   bool cut, FindRecord* record, uint32_t& codePage,
                   const ReaderPlatform& platform) {
  char shaped[kOutputBufferLength];
  if (search.compilerLog) {
    if (IsIncludeChain(line, length)) return LineShape::kNoEntry;
    size_t shapedLength = ShapeMsvcLine(line, length, shaped);
    if (shapedLength != 0) {
      line = shaped;
      length = shapedLength;
    }
  }
  size_t first = FirstColon(line, length);
  size_t second = SecondColon(line, length, first);
  if (second == length) return cut ? LineShape::kUndecided : LineShape::kNoEntry;
  if (!IsLineNumber(line + first + 1, second - first - 1)) return LineShape::kNoEntry;
  PrintedColumn printed = ReadColumn(search, line, length, second);
  size_t end = printed.nameEnd;
  if (!NameEntry(previous, search, {line, first, second}, record, codePage, platform))
    return LineShape::kTooLong;
  bool column = end > second;
  // Without a column or the text in the name, the line's text is neither shown nor counted.
  if (!column && !search.entryText) return LineShape::kEntry;
  // A byte-order mark where the text starts is no character of it: neither shown nor counted, in
  // any reading. The search counted its bytes; a byte inside it stands at the text's start.
  const char* text = line + end + 1;
  size_t textLength = length - end - 1;
  const size_t mark = ByteOrderMarkLength(text, textLength);
  text += mark;
  textLength -= mark;
  uint32_t byteColumn = printed.byteColumn;
  if (byteColumn != 0) byteColumn = byteColumn > mark ? byteColumn - mark : 1;
  uint32_t textCodePage = TextCodePage(text, textLength, cut, search.encoding->codePage);
  // A cut text stops before a character whose other bytes were not buffered, in its own reading; a
  // whole line's text keeps its last character, whatever its bytes look like in another.
  if (cut && textCodePage == kUtf8CodePage)
    textLength -= PartialUtf8AtEnd(text, textLength);
  else if (cut)
    textLength -= PartialCharacterAtEnd(*search.encoding, text, textLength);
  if (column && !PutColumn(search, byteColumn, text, textLength, textCodePage, record))
    return LineShape::kTooLong;
  if (search.entryText) PutLineText(text, textLength, textCodePage, record, platform);
  return LineShape::kEntry;
}
