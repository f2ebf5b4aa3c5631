#include "plugin/entry.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "common/file_line.h"
#include "common/fixed_text.h"
#include "search/landed_path.h"

namespace {

constexpr size_t kNone = SIZE_MAX;

// The line number as _wtoi reads it (blanks, a sign, digits; 0 without digits), kept within the
// 32 bits of %d whatever the size of long.
int32_t LineNumberOf(const wchar_t* text) {
  long value = wcstol(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Every % other than the placeholders must be half of a %% pair lying wholly before them: any
// other conversion would have been formatted with no argument behind it.
bool OnlyLiteralPairsBefore(const wchar_t* entryTemplate, size_t first) {
  for (size_t i = 0; i < first; ++i) {
    if (entryTemplate[i] != L'%') continue;
    if (entryTemplate[i + 1] != L'%' || i + 1 >= first) return false;
    ++i;
  }
  return true;
}

// The `count` % signs at `at` are placeholders: %s once, %d and %c at most once each, and only
// %% pairs before them.
bool IsPlan(const wchar_t* entryTemplate, const size_t* at, size_t count) {
  bool path = false, line = false, column = false;
  for (size_t i = 0; i < count; ++i) {
    wchar_t letter = entryTemplate[at[i] + 1];
    if (letter != L's' && letter != L'd' && letter != L'c') return false;
    bool& seen = letter == L's' ? path : letter == L'd' ? line : column;
    if (seen) return false;
    seen = true;
  }
  return path && OnlyLiteralPairsBefore(entryTemplate, at[0]);
}

// The column after the line number that starts `text`: a colon, digits, then a colon or the end.
// 1 when there is none.
int32_t ColumnOf(const wchar_t* text) {
  const wchar_t* at = text;
  while (*at >= L'0' && *at <= L'9') ++at;
  if (*at != L':') return 1;
  const wchar_t* digits = at + 1;
  const wchar_t* end = digits;
  while (*end >= L'0' && *end <= L'9') ++end;
  return end > digits && (*end == L':' || *end == 0) ? LineNumberOf(digits) : 1;
}

// The listed column recounted in the editor's unit over line `line` of the file at `path`; as
// listed where the line cannot be read or ends before it. A first column is the first in every
// unit.
int32_t EditorColumnOf(const ColumnReading& reading, const SearchContext& context,
                       const wchar_t* path, int32_t line, int32_t column) {
  bool same = reading.listed.count == reading.editor.count &&
              reading.listed.tabWidth == reading.editor.tabWidth;
  if (same || column <= 1 || line <= 0) return column;
  char bytes[kEditorLineCapacity];
  size_t length = 0;
  bool cut = false;
  const LineSource& lines = reading.lines;
  if (!lines.read(lines.user, path, line, bytes, std::size(bytes), &length, &cut)) return column;
  uint32_t recounted = RecountColumn(bytes, length, cut, static_cast<uint32_t>(column),
                                     reading.listed, reading.editor, context.encoding);
  return recounted != 0 ? static_cast<int32_t>(recounted) : column;
}

// Puts the real path for the %s whose letter is at `letter`, so that the editor's runtime
// (CommandLineToArgvW and the C runtime split alike) reads it whole within one argument: as it
// stands within the template's own quotes, else in quotes of its own, which join a quoted stretch
// of the template's that ends right before it or starts right after it ("a"%s"b" reads as one
// quoted stretch, never as a doubled quote). Backslashes ending it are doubled where a quote
// follows, so that they do not escape it. The path holds no quote. `quotes` counts the template's
// own quotes so far (odd within a quoted stretch). Returns where the template goes on, less one.
size_t PutPath(FieldWriter& out, const wchar_t* path, const wchar_t* entryTemplate, size_t letter,
               size_t& quotes) {
  bool withinQuotes = quotes % 2 == 1;
  size_t after = letter + 1;
  if (!withinQuotes) {
    bool closedJustBefore = letter >= 2 && entryTemplate[letter - 2] == L'"';
    if (closedJustBefore && !out.overflow)
      out.field[--out.length] = 0;  // the template's closing quote: its stretch goes on
    else
      PutChar(out, L'"');
  }
  PutText(out, path);
  size_t slashes = 0;
  for (size_t n = wcslen(path); slashes < n && path[n - 1 - slashes] == L'\\';) ++slashes;
  if (!withinQuotes || entryTemplate[after] == L'"')
    for (size_t k = 0; k < slashes; ++k) PutChar(out, L'\\');
  if (!withinQuotes && entryTemplate[after] == L'"') {
    ++after;  // the template's opening quote: one stretch goes on into it
    ++quotes;
  } else if (!withinQuotes) {
    PutChar(out, L'"');
  }
  return after - 1;
}

}  // namespace

TemplatePlan RecognizeTemplate(const wchar_t* entryTemplate) {
  size_t percents[3] = {kNone, kNone, kNone};  // the last three, the last one last
  size_t total = 0;
  for (size_t i = 0; entryTemplate[i] != 0; ++i) {
    if (entryTemplate[i] != L'%') continue;
    percents[0] = percents[1];
    percents[1] = percents[2];
    percents[2] = i;
    ++total;
  }
  // The most placeholders that make a plan: with fewer, the % signs before them are %% pairs
  // ("100%% %s").
  for (size_t count = total < 3 ? total : 3; count > 0; --count) {
    const size_t* at = percents + 3 - count;
    if (IsPlan(entryTemplate, at, count))
      return {count, {at[0], count > 1 ? at[1] : 0, count > 2 ? at[2] : 0}};
  }
  return {0, {}};
}

EntryCommandOutcome BuildEntryCommand(const SearchContext& context, const wchar_t* entryPath,
                                      const wchar_t* entryTemplate, const ColumnReading& reading,
                                      const FileSystem& files, RealFile& real,
                                      wchar_t (&command)[kEntryCommandCapacity]) {
  command[0] = 0;
  TemplatePlan plan = RecognizeTemplate(entryTemplate);
  if (plan.count == 0) return EntryCommandOutcome::kBadTemplate;
  if (entryPath == nullptr || entryPath[0] == 0) return EntryCommandOutcome::kBadEntry;

  // The host passes the listing's root "/" before the EntryName; a drive letter's colon stays in
  // the file part. Text after the line number may hold colons and digits of its own.
  const wchar_t* entry = entryPath + 1;
  size_t entryLength = wcslen(entry);
  if (entryLength >= kPathCapacity) return EntryCommandOutcome::kBadEntry;
  bool more = context.entryText != 0 || NamesHaveColumns(context);
  size_t colon = more ? FirstColon(entry, entryLength) : LastColon(entry, entryLength);
  int32_t line = colon < entryLength ? LineNumberOf(entry + colon + 1) : 0;
  int32_t column =
      colon < entryLength && NamesHaveColumns(context) ? ColumnOf(entry + colon + 1) : 1;

  // The entry's 259 characters and the BaseDirectory's 259 always fit.
  FindRealFile(ScopeOf(context), entry, colon, files, real);
  if (real.refusal != Refusal::kNone) return EntryCommandOutcome::kRefused;
  const wchar_t* path = real.path;
  if (path[0] == 0 || !IsReachable(path)) return EntryCommandOutcome::kTooLong;
  bool wantsColumn = false;
  for (size_t k = 0; k < plan.count; ++k) wantsColumn |= entryTemplate[plan.at[k] + 1] == L'c';
  if (wantsColumn) column = EditorColumnOf(reading, context, path, line, column);

  FieldWriter out = StartField(command);
  size_t quotes = 0;  // the template's own quotes so far: odd within a quoted stretch
  for (size_t i = 0, next = 0; entryTemplate[i] != 0; ++i) {
    wchar_t c = entryTemplate[i];
    if (next < plan.count && i == plan.at[next]) {
      wchar_t letter = entryTemplate[++i];
      if (letter == L's')
        i = PutPath(out, path, entryTemplate, i, quotes);
      else
        PutDecimal(out, letter == L'd' ? line : column);
      ++next;
    } else if (c == L'%') {
      PutChar(out, L'%');  // a %% pair gives one percent sign
      ++i;
    } else {
      quotes += c == L'"';
      PutChar(out, c);
    }
  }
  if (out.overflow) {
    command[0] = 0;
    return EntryCommandOutcome::kTooLong;
  }
  return EntryCommandOutcome::kBuilt;
}

bool FillRealPath(const SearchContext& context, const wchar_t* entryName, const FileSystem& files,
                  RealFile& real, wchar_t* destination, size_t capacity) {
  real.refusal = Refusal::kNone;
  size_t length = entryName != nullptr ? wcslen(entryName) : kPathCapacity;
  bool fits = length < kPathCapacity;
  if (fits) {
    FindRealFile(ScopeOf(context), entryName, FirstColon(entryName, length), files, real);
    fits = real.refusal == Refusal::kNone && real.path[0] != 0 && IsReachable(real.path);
  }
  FillField(destination, capacity, fits ? real.path : L"");
  return fits;
}
