/*
 * Converts a column number from one counting unit to another, and reads the unit a setting names.
 * ParseColumnUnit matches a word from its table without case, then an optional tab width.
 * RecountColumn drops the byte-order mark, picks the text's code page and walks the line one
 * character at a time through CharacterAt. CountPast adds each character's width twice, once in
 * the source unit and once in the target unit, until the source count reaches the wanted column.
 * The two range tables decide which characters count as combining or as wide.
 */
#include "plugin/editor_column.h"

#include <cwchar>
#include <cwctype>

#include "search/entry_text.h"

namespace {

// Inclusive code-point ranges, from first through last.
struct Range {
  uint32_t first, last;
};

// Marks that combine with the character before them (Unicode's nonspacing and enclosing marks in
// the scripts a Japanese user's files hold most), and the variation selectors.
constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
    {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
};

// Characters shown two columns wide: East Asian wide and full-width ones.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x18CFF},
    {0x1AFF0, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

template <size_t N>
bool IsIn(const Range (&ranges)[N], uint32_t code) {
  for (const Range& range : ranges)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

// Tab stops fall at multiples of tabWidth, counted from 0. With a width of 4, count 5 moves to 8
// and count 8 moves to 12, so a tab always advances at least one column.
uint32_t NextTabStop(uint32_t column, uint32_t tabWidth) {
  return (column / tabWidth + 1) * tabWidth;
}

// How far `character` moves the count from `counted` (columns before it, from 0).
uint32_t CountPast(uint32_t counted, const TextCharacter& character, ColumnUnit unit) {
  // Only a single-byte character counts as a tab, so a double-byte code never jumps to a tab stop.
  bool tab = !character.doubleByte && character.code == L'\t';
  bool combining = IsIn(kCombining, character.code);
  switch (unit.count) {
    case ColumnCount::kUtf16:
      return counted + Utf16Units(character);
    case ColumnCount::kCharacters:
      return counted + (combining ? 0 : 1);
    case ColumnCount::kTabStops:
      return tab ? NextTabStop(counted, unit.tabWidth) : counted + 1;
    case ColumnCount::kDisplay:
      if (tab) return NextTabStop(counted, unit.tabWidth);
      // A double-byte character of the configured code page is two display columns wide, even
      // outside kWide.
      if (character.doubleByte || IsIn(kWide, character.code)) return counted + 2;
      return counted + (combining ? 0 : 1);
    case ColumnCount::kBytes:
      return counted + static_cast<uint32_t>(character.bytes);
  }
  // Reached only for a count value outside the enum's members.
  return counted + 1;
}

// The value's word, without case; `rest` is what follows it.
bool StartsWithWord(const wchar_t* value, const wchar_t* word, const wchar_t** rest) {
  // Compares only the word's length and leaves what follows to the caller. Only the value is
  // folded, so the table's words must be lowercase. A value that ends early mismatches at its NUL.
  size_t length = wcslen(word);
  for (size_t i = 0; i < length; ++i)
    if (towlower(static_cast<wint_t>(value[i])) != static_cast<wint_t>(word[i])) return false;
  *rest = value + length;
  return true;
}

}  // namespace

bool ParseColumnUnit(const wchar_t* value, ColumnUnit& unit) {
  struct Word {
    const wchar_t* word;
    ColumnUnit unit;
  };
  // The tab-based units carry their default widths of 4 and 8. The others carry 0, which rules out
  // a width after them.
  static const Word kWords[] = {
      {L"utf16", kListedColumn},
      {L"characters", {ColumnCount::kCharacters, 0}},
      {L"tabs", {ColumnCount::kTabStops, 4}},
      {L"display", {ColumnCount::kDisplay, 8}},
      {L"bytes", {ColumnCount::kBytes, 0}},
  };
  while (*value == L' ') ++value;
  // An empty value, or blanks only, means the listed UTF-16 unit.
  if (*value == 0) {
    unit = kListedColumn;
    return true;
  }
  for (const Word& word : kWords) {
    const wchar_t* rest = nullptr;
    if (!StartsWithWord(value, word.word, &rest)) continue;
    unit = word.unit;
    const wchar_t* width = rest;
    while (*width == L' ') ++width;
    // With no width after the word, the value is accepted only when the word ends there or a blank
    // follows. So "tabs" keeps width 4, and "tabsx" is refused.
    if (*width == 0) return *rest == 0 || *rest == L' ';
    // A width needs a blank before it, and only a unit with a nonzero default takes one.
    if (width == rest || unit.tabWidth == 0) return false;
    uint32_t tabWidth = 0;
    // Stops taking digits once the total passes 32, so a long number cannot overflow. For "333",
    // the total reaches 33, the last "3" is left over, and the end check fails.
    for (; *width >= L'0' && *width <= L'9' && tabWidth <= 32; ++width)
      tabWidth = tabWidth * 10 + static_cast<uint32_t>(*width - L'0');
    while (*width == L' ') ++width;
    unit.tabWidth = tabWidth;
    return *width == 0 && tabWidth >= 1 && tabWidth <= 32;
  }
  return false;
}

uint32_t RecountColumn(const char* text, size_t length, bool cut, uint32_t column, ColumnUnit from,
                       ColumnUnit to, const OutputEncoding& configured) {
  if (column == 0) return 0;
  // Columns count from the text after the byte-order mark.
  size_t mark = ByteOrderMarkLength(text, length);
  text += mark;
  length -= mark;
  uint32_t codePage = TextCodePage(text, length, cut, configured.codePage);
  uint32_t countedFrom = 0, countedTo = 0;
  // Walks until countedFrom holds the source columns before the wanted one, while countedTo
  // follows the same characters in the target unit. For example, take column 3 in characters over
  // a tab and then "a", going to display with width 8. The tab gives from 1, to 8; the "a" gives
  // from 2, to 9; the loop stops and the result is 10.
  for (size_t at = 0; countedFrom + 1 < column;) {
    // Text that ends before the column gives 0, and EditorColumnOf then keeps the listed column.
    if (at >= length) return 0;
    TextCharacter character = CharacterAt(text, length, at, codePage, configured);
    uint32_t past = CountPast(countedFrom, character, from);
    // Suppose a 3-byte character covers source byte columns 5 to 7 and column 6 is wanted. The
    // loop breaks here, so the result names the character's start.
    if (past + 1 > column) break;  // the column is inside this character
    countedFrom = past;
    countedTo = CountPast(countedTo, character, to);
    at += character.bytes;
  }
  // Columns count from 1, one past the columns before it.
  return countedTo + 1;
}
