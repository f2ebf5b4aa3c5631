#include "search/line_entry.h"

#include <cstring>
#include <cwchar>
#include <iterator>

#include "common/file_line.h"
#include "common/fixed_text.h"
#include "common/real_file.h"

namespace {

// What stands between the file part and the second colon: a line number, one or more digits.
bool IsLineNumber(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return length > 0;
}

bool HasHighBytes(const char* text) {
  for (; *text != 0; ++text)
    if ((*text & 0x80) != 0) return true;
  return false;
}

FileSystem FilesOf(const ReaderPlatform& p) {
  return {p.user, p.lookUp};
}

// Finds the real file of a wide name's file part, its facts in `facts` (the failure values when
// it names none, or is refused).
bool FindFile(const SearchContext& c, const wchar_t* name, FileFacts& facts,
              const ReaderPlatform& p) {
  RealFile real;
  FindRealFile(ScopeOf(c), name, FirstColon(name, wcslen(name)), FilesOf(p), real);
  facts = real.facts;
  return real.found;
}

// Takes the other code page's reading of the name when its bytes are valid text there and it
// names an existing file, whose facts then stand in c.previous.facts.
bool NamesFileReadOtherwise(SearchContext& c, const char* name, FindRecord* record,
                            uint32_t& codePage, const ReaderPlatform& p) {
  wchar_t wide[kPathCapacity];
  FileFacts facts;
  if (!HasHighBytes(name) ||
      p.toWide(p.user, OtherCodePage(codePage), wide, std::size(wide), name) != Decoded::kValid ||
      !FindFile(c, wide, facts, p))
    return false;
  c.previous.facts = facts;
  CopyText(record->name, wide);
  codePage = OtherCodePage(codePage);
  return true;
}

// Names the entry `name` (a line up to its second colon; its file part the first `filePart`
// bytes) in the record and finds its real file's facts, in c.previous.facts, and the code page
// whose reading named the file. False when the name does not fit the field: cut, it would name
// another file.
bool NameEntry(SearchContext& c, const char* name, size_t filePart, FindRecord* record,
               uint32_t& codePage, const ReaderPlatform& p) {
  PreviousFile& previous = c.previous;
  // One file's matches follow each other: the same bytes name the same file, in the reading that
  // named it, with the facts it gave. A reading may hold replacement marks and read alike for
  // names that differ: only the bytes tell.
  if (previous.codePage != 0 && memcmp(name, previous.filePart, filePart) == 0 &&
      previous.filePart[filePart] == 0) {
    codePage = previous.codePage;
    return p.toWide(p.user, codePage, record->name, std::size(record->name), name) !=
           Decoded::kTooLong;
  }
  if (p.toWide(p.user, codePage, record->name, std::size(record->name), name) == Decoded::kTooLong)
    return false;
  if (!FindFile(c, record->name, previous.facts, p))
    NamesFileReadOtherwise(c, name, record, codePage, p);
  memcpy(previous.filePart, name, filePart);
  previous.filePart[filePart] = 0;
  previous.codePage = codePage;
  return true;
}

}  // namespace

void StartNaming(SearchContext& c) {
  c.previous.codePage = 0;
}

LineShape NameLine(SearchContext& c, char* line, size_t length, bool cut, FindRecord* record,
                   uint32_t& codePage, RestShape& rest, const ReaderPlatform& p) {
  size_t first = FirstColon(line, length);
  size_t second = SecondColon(line, length, first);
  if (second == length) {
    if (!cut) return LineShape::kNoEntry;
    if (first == length) {
      rest = RestShape::kFilePart;
    } else {
      size_t digits = length - first - 1;
      if (digits > 0 && !IsLineNumber(line + first + 1, digits)) return LineShape::kNoEntry;
      rest = digits > 0 ? RestShape::kLineNumber : RestShape::kLineNumberStart;
    }
    return LineShape::kUndecided;
  }
  if (!IsLineNumber(line + first + 1, second - first - 1)) return LineShape::kNoEntry;
  line[second] = 0;
  bool named = NameEntry(c, line, first, record, codePage, p);
  line[second] = ':';
  return named ? LineShape::kEntry : LineShape::kTooLong;
}
