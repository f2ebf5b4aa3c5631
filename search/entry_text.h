// What an entry's name shows of its line with EntryText=1: the EntryName, a colon, a blank and the
// text, as a file name can hold it, since the host takes each name as a file's.
#pragma once

#include <cstddef>

#include "common/records.h"

constexpr wchar_t kCutMark = 0x2026;  // "…", the last character of a name cut to fit the field

// Puts ": " and the line's text (`length` wide characters) after the EntryName that `name` holds
// (its first `nameLength` characters): leading and trailing blanks dropped, each tab or other
// control character shown as a blank, < > " | ? * as their full-width forms. A name that would
// pass 259 characters is cut so that its last character is kCutMark, never inside a surrogate
// pair. An empty text, or an EntryName that leaves no room for ": " and the mark, puts nothing.
void PutEntryText(wchar_t (&name)[kPathCapacity], size_t nameLength, const wchar_t* text,
                  size_t length);
