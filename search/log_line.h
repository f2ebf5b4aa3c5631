// A compiler's diagnostic line, read in the shape the listing reads a search's line in. GCC and
// Clang print "file:line:column: message" (or "file:line: message"), which the listing reads as it
// is; MSVC prints "file(line): message" or "file(line,column): message", after "N>" where
// MSBuild runs several projects. gcc's include chain ("In file included from x.h:2:", then
// "                 from y.c:1:") tells where a header was included: no diagnostic.
#pragma once

#include <cstddef>

// Whether the line is a link of an include chain.
bool IsIncludeChain(const char* line, size_t length);

// Where an MSVC line's "(line[,column])" ends its file part (at the first colon after a drive's),
// the line as "file:line[:column]:message" in `shaped` (`length` bytes at most), and how long it
// is; 0 for any other line.
size_t ShapeMsvcLine(const char* line, size_t length, char* shaped);
