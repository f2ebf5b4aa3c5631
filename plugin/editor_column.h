// The column an editor is given. A listed column counts UTF-16 units, as VS Code and Sakura
// Editor take it (a compiler log's counts as its compiler does); an editor that counts otherwise
// is given the column recounted over the file's line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_page.h"

// How an editor's command line counts a column (1 for a line's first character).
enum class ColumnCount : uint8_t {
  kUtf16,       // UTF-16 units: the listed column as it stands (VS Code, Sakura Editor)
  kCharacters,  // characters, a combining mark within the one before it (Vim's setcursorcharpos)
  kTabStops,    // characters, a tab up to the next tab stop (Notepad++)
  kDisplay,     // display columns: a wide character two, a combining mark none, a tab up to the
                // next tab stop (Emacs, GCC)
  kBytes,       // bytes as the file holds them (Clang, Vim's cursor())
};

struct ColumnUnit {
  ColumnCount count;
  uint32_t tabWidth;  // for kTabStops and kDisplay
};

constexpr ColumnUnit kListedColumn = {ColumnCount::kUtf16, 0};

// The unit a column key names: "utf16" (or nothing), "characters", "tabs", "display" or
// "bytes", without case; "tabs" and "display" may go on with a blank and a tab width of 1 to 32
// (4 and 8 without one). False for any other value.
bool ParseColumnUnit(const wchar_t* value, ColumnUnit& unit);

// The first bytes of a line of a file, read when a column is wanted in another unit.
struct LineSource {
  void* user;
  // Up to `capacity` bytes of line `line` (1 for the first) of the file at `path`, without its
  // line end: how many in `length`, and `cut` when the line goes on. False where the file or the
  // line cannot be read.
  bool (*read)(void* user, const wchar_t* path, int32_t line, char* bytes, size_t capacity,
               size_t* length, bool* cut);
};

// The column in `to` of the character at column `column` in `from` of a line's text (its bytes,
// `cut` when the line goes on past them), read as a listed line's text is: the byte-order mark
// dropped, in UTF-8 where it is valid UTF-8 past ASCII, else in `configured` (code page 932 where
// that is UTF-8). A column inside a character stands at its start. 0 where the text ends before
// the column.
uint32_t RecountColumn(const char* text, size_t length, bool cut, uint32_t column, ColumnUnit from,
                       ColumnUnit to, const OutputEncoding& configured);

// How an entry's %c is given: the unit its column was listed in, the editor's, and where the
// file's line is read when they differ.
struct ColumnReading {
  ColumnUnit listed;
  ColumnUnit editor;
  LineSource lines;
};

// What a line's first bytes hold of any column listed: 512 UTF-16 units at most, three bytes
// each, a byte-order mark before them.
constexpr size_t kEditorLineCapacity = 2048;
