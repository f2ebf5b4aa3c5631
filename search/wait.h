// The wait for the search's output: polls the pipe with a back-off, serves the host's messages
// meanwhile, and every kWatchInterval while output keeps coming, and watches Escape.
#pragma once

#include <cstdint>

#include "search/reader_platform.h"
#include "search/search.h"

// The wait for output: how it is paced, and what it last saw of the host and the key.
struct WaitState {
  uint32_t lastWatch;    // when the host's messages and Escape were last looked at
  uint32_t silentSince;  // when the pipe was first found empty after the last output
  // Bytes the pipe was last seen to hold that are not read yet: they are read without another
  // look at the pipe, the dearest call of a listing after the read itself.
  uint32_t unread;
  // The pipe was found empty after the last output, at silentSince: a silence began.
  uint8_t silent;
  // Sleeps past the spin window in this silence: the wait grows with them, so a search printing
  // in bursts is read at its own pace while an idle one is polled no more often than every poll
  // interval.
  uint8_t quietSleeps;
  // Looks at the pipe that found it empty in this silence (at most 255).
  uint8_t silentLooks;
  // The last silence showed a search slower than the reader (SlowerThanTheReader): its silences
  // are waited through, not spun.
  uint8_t slow;
  // An Escape key held down since before the listing started: it counts once released.
  uint8_t escapeHeld;
};

// How a wait for output ended.
enum class Waited : uint8_t {
  kOutput,  // output is buffered, or the output has ended
  kEscape,  // the user pressed Escape: the child is ended
  kClosed,  // the host closed the listing from a message the wait dispatched
};

constexpr uint32_t kPollInterval = 100;  // milliseconds: the wait once the search has gone quiet
// While output keeps coming the pipe never runs dry: the host's messages and Escape are still
// looked at once this much time has passed, so that the host answers and a stop is seen within
// about 50 ms even where the clock moves in steps of 16 ms.
constexpr uint32_t kWatchInterval = 25;
// The share of each look at the host that its messages may take, so that the pipe and Escape are
// looked at again however much work the host keeps posting itself.
constexpr uint32_t kPumpShare = 10;

// How long an empty pipe is polled without sleeping after output: a search that prints writes again
// within a moment, and a timed wait lasts at least a timer tick (15.6 ms on Windows by default).
constexpr uint32_t kSpinWindow = 5;
// What a silence ends with when the search prints in blocks (a tool's full output buffer, or a pipe
// refilled while the reader read): a quarter of the pipe's usual 4 KB. A silence ending with less
// (a line every few milliseconds) is not spun through next time: the reader waits between lines.
constexpr uint32_t kBacklog = 1024;
// How many empty looks a search that prints as fast as it is read leaves the pipe empty for: a
// look and a yield take about 0.1 ms under Wine. A silence that outlasts them is a search slower
// than the reader, however long its lines.
constexpr uint8_t kSpinLooks = 10;
// What the pipe holds after a nap when the search prints faster than a napping reader reads: most
// of the pipe's usual 4 KB. Less (a long line or two) is a search still slower than the reader: a
// nap may last as long as its gap (2 ms under Wine, a 15.6 ms tick on Windows).
constexpr uint32_t kFilledPipe = 3 * 1024;

// The wait after `quietSleeps` sleeps in a row past the spin window: 1 ms, doubling up to the poll
// interval. A search prints in bursts; a fixed 100 ms sleep would be spent mostly while it prints.
uint32_t PollWait(uint32_t quietSleeps);

// A read got `got` bytes of output: the next wait starts short again.
inline void RestartPace(WaitState& wait, uint32_t got) {
  wait.silent = 0;
  wait.quietSleeps = 0;
  wait.unread = got < wait.unread ? wait.unread - got : 0;
}

// Whether a read gets output at once: bytes seen before and not read yet, else (asking the pipe)
// bytes it holds now, or a pipe that broke, whose read fails at once. The only look at the pipe.
bool OutputWaiting(WaitState& wait, const Search& search, const ReaderPlatform& platform);

// Starts a listing's wait: the pace from the start, and the Escape presses made before forgotten
// (a key still held down counts once it has been released).
void StartWait(WaitState& wait, const ReaderPlatform& platform);

// Looks at Escape (ending the search when it was pressed), then lets the host handle its messages
// for at most `share` ms; one of them may close the listing.
Waited Watch(WaitState& wait, const Search& search, uint32_t share, const ReaderPlatform& platform);

// Watches as above when output is still to come and kWatchInterval has passed since the last look.
Waited WatchWhenDue(WaitState& wait, const Search& search, const ReaderPlatform& platform);

// Whether the silence that just ended shows a search slower than the reader: spun through, it
// ended with less than kBacklog waiting or outlasted kSpinLooks looks; waited through, the first
// nap did not end it with kFilledPipe waiting.
bool SlowerThanTheReader(const WaitState& wait);

// Polls until the pipe holds output or breaks, serving the host meanwhile, and every
// kWatchInterval while output keeps coming. Within kSpinWindow of the last output an empty pipe is
// polled again at once, yielding the processor between polls, unless the last silence showed a
// search slower than the reader; then, and past the window, it waits: 1 ms within it, growing
// after.
Waited WaitForOutput(WaitState& wait, const Search& search, const ReaderPlatform& platform);
