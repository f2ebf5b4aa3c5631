// Acting on a listed entry without the platform: real paths, the entry template's recognition and
// its expansion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/context.h"
#include "plugin/editor_column.h"
#include "search/name_rule.h"

// The host's room for a command: the template's own text and a quoted real path.
constexpr size_t kEntryCommandCapacity = 520;

// Where a template's placeholders stand: %s (the quoted real path), %d (the line number) and %c
// (the column), each letter right after its %.
struct TemplatePlan {
  size_t count;  // 1 to 3; 0 when the template is unusable
  size_t at[3];  // each placeholder's %, in order
};

// Judges a template by its last three % signs when they are %s, %d and %c in any order, else by
// its last two, else by its last one: %s once, and %d or %c beside it. Every other % must be half
// of a %% pair standing wholly before them.
TemplatePlan RecognizeTemplate(const wchar_t* entryTemplate);

enum class EntryCommandOutcome {
  kBuilt,
  kBadTemplate,  // no usable placeholder, or another conversion before them
  kBadEntry,     // no entry, or one of 260 characters or more after its leading "/"
  kRefused,  // the name is refused as printed and no reading of it names a file (`real` says why)
  kTooLong,  // the expanded command does not fit its field, or the real path passes the
             // system's limit and is relative
};

// Expands the template for an entry path ("/" followed by the EntryName), on the real file that
// the name stands for (`real`). The line number follows the last colon; where the context's
// listing writes columns or text after the line number, the file part ends at the first colon
// instead, the line number follows it, and a column may follow that (%c is 1 without one). %c
// counts in the editor's unit: in another unit than the listed one, the column is recounted over
// the file's line, and stays as listed where that line cannot be read or ends before it. The
// template is never used as a printf format: only its placeholders and "%%" pairs before them are
// expanded.
EntryCommandOutcome BuildEntryCommand(const SearchContext& context, const wchar_t* entryPath,
                                      const wchar_t* entryTemplate, const ColumnReading& reading,
                                      const FileSystem& files, RealFile& real,
                                      wchar_t (&command)[kEntryCommandCapacity]);

// What ApiIntCopyTo writes: the real path of the EntryName into the host's buffer, zero-filled,
// without a terminator when it fills the buffer. False (and a zero-filled buffer) when the
// EntryName is no entry's, is refused (`real` says why), or its path passes the system's limit
// and is relative.
bool FillRealPath(const SearchContext& context, const wchar_t* entryName, const FileSystem& files,
                  RealFile& real, wchar_t* destination, size_t capacity);
