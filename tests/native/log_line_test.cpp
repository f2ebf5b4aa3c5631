// A compiler's log listed: its diagnostics, in GCC's, Clang's and MSVC's shapes, with the column
// each printed, and no entry for an include chain.
#include <gtest/gtest.h>

#include "tests/native/reader_listing.h"

namespace {

// The column is the compiler's, not counted against the message that follows it: 30 stands
// although the message is short.
TEST(CompilerLog, EachCompilersDiagnosticIsAnEntryAtItsColumn) {
  const std::string log =
      "In file included from src/a.c:2:\n"
      "                 from src/b.c:1:\n"
      "src/x.h:4:30: warning: short\n"
      "src/a.c: In function 'main':\n"
      "src/a.c:1:10: note: here\n"
      "src/a.c:7: error: no column\n"
      "src\\main.c(3): error C2065: 'x': undeclared identifier\n"
      "1>C:\\w\\main.c(12,5): warning C4101: 'y': unreferenced\n"
      "C:\\Program Files (x86)\\k\\a.h(8,1): note: see declaration\n"
      "src\\m(a).c(2): error C1: x\n"
      "main.c(x): error\n"
      "main.c(3,): error\n";
  ListOptions options;
  options.compilerLog = true;
  options.entryText = true;
  EXPECT_EQ(ListWhole(log, options).entries,
            (Entries{"src/x.h:4:30: warning: short", "src/a.c:1:10: note: here",
                     "src/a.c:7: error: no column",
                     "src\\main.c:3: error C2065: 'x': undeclared identifier",
                     "C:\\w\\main.c:12:5: warning C4101: 'y': unreferenced",
                     "C:\\Program Files (x86)\\k\\a.h:8:1: note: see declaration",
                     "src\\m(a).c:2: error C1: x"}));
  // Without it the same log is read as a search's: MSVC's lines are none, a chain's link is one.
  options.compilerLog = false;
  options.entryText = false;
  EXPECT_EQ(ListWhole(log, options).entries,
            (Entries{"In file included from src/a.c:2", "                 from src/b.c:1",
                     "src/x.h:4", "src/a.c:1", "src/a.c:7"}));
}

}  // namespace
