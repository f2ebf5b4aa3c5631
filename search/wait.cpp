#include "search/wait.h"

#include "host/texts.h"

namespace {

// Empty polls after which the wait is the full poll interval: 1 << 7 ms would pass it.
constexpr uint8_t kQuietAfter = 7;

// Escape counts from the start of the listing: a key still held down from before it counts only
// once it has been released.
bool EscapePressed(WaitState& w, const ReaderPlatform& p) {
  uint8_t state = p.escapeState(p.user);
  if (w.escapeHeld) {
    w.escapeHeld = (state & kEscapeDown) != 0;
    return false;
  }
  return state != 0;
}

}  // namespace

uint32_t PollWait(uint32_t quietSleeps) {
  return quietSleeps < kQuietAfter ? 1u << quietSleeps : kPollInterval;
}

bool OutputWaiting(WaitState& w, const Search& s, const ReaderPlatform& p) {
  return w.unread > 0 || !p.peek(p.user, *s.outputRead, &w.unread) || w.unread > 0;
}

void StartWait(WaitState& w, const ReaderPlatform& p) {
  w.escapeHeld = (p.escapeState(p.user) & kEscapeDown) != 0;  // and a press before is forgotten
  w.lastWatch = p.now(p.user);
  w.silent = 0;
  w.quietSleeps = 0;
  w.slow = 0;
  w.unread = 0;
}

Waited Watch(WaitState& w, const Search& s, uint32_t share, const ReaderPlatform& p) {
  if (EscapePressed(w, p)) {
    PrintText(p, kInterruptedMessage);
    p.terminate(p.user, s.process, s.job);
    return Waited::kEscape;
  }
  p.pumpMessages(p.user, share);
  // The next look comes after the interval's worth of reading, not of the host's work.
  w.lastWatch = p.now(p.user);
  return *s.closing ? Waited::kClosed : Waited::kOutput;
}

Waited WatchWhenDue(WaitState& w, const Search& s, const ReaderPlatform& p) {
  if (*s.outputRead == nullptr || p.now(p.user) - w.lastWatch < kWatchInterval)
    return Waited::kOutput;
  return Watch(w, s, kPumpShare, p);
}

Waited WaitForOutput(WaitState& w, const Search& s, const ReaderPlatform& p) {
  while (*s.outputRead != nullptr) {
    bool silent = !OutputWaiting(w, s, p);
    uint32_t now = p.now(p.user);
    if (silent && !w.silent) {
      w.silentSince = now;
      w.silent = 1;
    }
    // A silence that ends with less than kBacklog waiting was a search printing a little at a
    // time: the next is waited through. One that ends with more is spun through again.
    if (!silent && w.silent) w.slow = w.unread < kBacklog;
    // Output, or a pipe empty for a moment only: the host is served by the clock (a pipe kept
    // full never runs dry), and the pipe looked at again at once.
    if (!silent || (!w.slow && now - w.silentSince < kSpinWindow)) {
      Waited watched =
          now - w.lastWatch >= kWatchInterval ? Watch(w, s, kPumpShare, p) : Waited::kOutput;
      if (watched != Waited::kOutput) return watched;
      if (!silent) break;
      p.sleep(p.user, 0);  // a yield, to the search if it waits for a processor
      continue;
    }
    // Within the spin window the waits stay short, so that a gap of a few milliseconds is not
    // overslept; past it they grow. The host's messages may take the time the wait would sleep.
    bool early = now - w.silentSince < kSpinWindow;
    uint32_t wait = early ? 1 : PollWait(w.quietSleeps);
    Waited watched = Watch(w, s, wait < kPumpShare ? wait : kPumpShare, p);
    if (watched != Waited::kOutput) return watched;
    p.sleep(p.user, wait);
    if (!early && w.quietSleeps < kQuietAfter) ++w.quietSleeps;
  }
  return Waited::kOutput;
}
