// The running search as the reader reaches it. The output buffer and the handles stay where the
// listing's owner keeps them (it closes them); the reader reads, clears and ends them through here.
#pragma once

#include <cstdint>

#include "common/code_page.h"
#include "common/records.h"
#include "search/name_rule.h"

struct Search {
  // Unread output, NUL-terminated: kOutputBufferLength bytes and a terminator.
  char* buffer;
  // The output pipe's read end: at the end of the output the reader closes it and sets it to null.
  void** outputRead;
  void* process;
  void* job;  // null where the search runs in no job
  const OutputEncoding* encoding;
  NameScope names;  // what a printed name may stand for
  bool echo;        // every line goes to the host's message area as read
  bool entryText;   // an entry's name goes on with ": " and the text of its line
  bool columns;     // a column may follow the line number, and then ends the EntryName
  // The output is a compiler's log: MSVC's lines are read too, an include chain is no entry, and a
  // column is listed as the compiler counted it in the source line.
  bool compilerLog;
  // Set by the listing's owner when the host closed the listing from a message that a wait (or a
  // print) dispatched: the reader stops at once.
  const uint8_t* closing;
};
