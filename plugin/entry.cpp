#include "plugin/entry.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "common/file_line.h"
#include "common/fixed_text.h"
#include "common/real_path.h"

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
bool OnlyLiteralPairsBefore(const wchar_t* t, size_t first) {
  for (size_t i = 0; i < first; ++i) {
    if (t[i] != L'%') continue;
    if (t[i + 1] != L'%' || i + 1 >= first) return false;
    ++i;
  }
  return true;
}

// The `count` % signs at `at` are placeholders: %s once, %d and %c at most once each, and only
// %% pairs before them.
bool IsPlan(const wchar_t* t, const size_t* at, size_t count) {
  bool s = false, d = false, c = false;
  for (size_t i = 0; i < count; ++i) {
    wchar_t letter = t[at[i] + 1];
    if (letter != L's' && letter != L'd' && letter != L'c') return false;
    bool& seen = letter == L's' ? s : letter == L'd' ? d : c;
    if (seen) return false;
    seen = true;
  }
  return s && OnlyLiteralPairsBefore(t, at[0]);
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

}  // namespace

TemplatePlan RecognizeTemplate(const wchar_t* t) {
  size_t percents[3] = {kNone, kNone, kNone};  // the last three, the last one last
  size_t total = 0;
  for (size_t i = 0; t[i] != 0; ++i) {
    if (t[i] != L'%') continue;
    percents[0] = percents[1];
    percents[1] = percents[2];
    percents[2] = i;
    ++total;
  }
  // The most placeholders that make a plan: with fewer, the % signs before them are %% pairs
  // ("100%% %s").
  for (size_t count = total < 3 ? total : 3; count > 0; --count) {
    const size_t* at = percents + 3 - count;
    if (IsPlan(t, at, count)) return {count, {at[0], count > 1 ? at[1] : 0, count > 2 ? at[2] : 0}};
  }
  return {0, {}};
}

EntryCommandOutcome BuildEntryCommand(const SearchContext& context, const wchar_t* entryPath,
                                      const wchar_t* entryTemplate, const FileSystem& files,
                                      RealFile& real, wchar_t (&command)[kEntryCommandCapacity]) {
  command[0] = 0;
  TemplatePlan plan = RecognizeTemplate(entryTemplate);
  if (plan.count == 0) return EntryCommandOutcome::kBadTemplate;
  if (entryPath == nullptr || entryPath[0] == 0) return EntryCommandOutcome::kBadEntry;

  // The host passes the listing's root "/" before the EntryName; a drive letter's colon stays in
  // the file part. Text after the line number may hold colons and digits of its own.
  const wchar_t* entry = entryPath + 1;
  size_t entryLength = wcslen(entry);
  if (entryLength >= kPathCapacity) return EntryCommandOutcome::kBadEntry;
  bool more = context.entryText != 0 || context.columnNumbers != 0;
  size_t colon = more ? FirstColon(entry, entryLength) : LastColon(entry, entryLength);
  int32_t line = colon < entryLength ? LineNumberOf(entry + colon + 1) : 0;
  int32_t column =
      colon < entryLength && context.columnNumbers != 0 ? ColumnOf(entry + colon + 1) : 1;

  // The entry's 259 characters and the BaseDirectory's 259 always fit.
  FindRealFile(ScopeOf(context), entry, colon, files, real);
  if (real.refusal != Refusal::kNone) return EntryCommandOutcome::kRefused;
  const wchar_t* path = real.path;
  if (!IsReachable(path)) return EntryCommandOutcome::kTooLong;

  FieldWriter out = StartField(command);
  for (size_t i = 0, next = 0; entryTemplate[i] != 0; ++i) {
    wchar_t c = entryTemplate[i];
    if (next < plan.count && i == plan.at[next]) {
      wchar_t letter = entryTemplate[++i];
      if (letter == L's') {
        // A template that quotes its own %s ("%s") gets no second pair: the path holds no quote.
        bool quoted = i >= 2 && entryTemplate[i - 2] == L'"' && entryTemplate[i + 1] == L'"';
        if (!quoted) PutChar(out, L'"');
        PutText(out, path);
        if (!quoted) PutChar(out, L'"');
      } else {
        PutDecimal(out, letter == L'd' ? line : column);
      }
      ++next;
    } else if (c == L'%') {
      PutChar(out, L'%');  // a %% pair gives one percent sign
      ++i;
    } else {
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
