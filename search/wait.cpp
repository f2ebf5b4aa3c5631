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

uint32_t PollWait(uint32_t silentPolls) {
  return silentPolls < kQuietAfter ? 1u << silentPolls : kPollInterval;
}

void StartWait(SearchContext& c, const ReaderPlatform& p) {
  c.wait.escapeHeld =
      (p.escapeState(p.user) & kEscapeDown) != 0;  // and a press before is forgotten
  c.wait.lastWatch = p.now(p.user);
  c.wait.silentPolls = 0;
  c.wait.unread = 0;
}

Waited Watch(SearchContext& c, uint32_t share, const ReaderPlatform& p) {
  if (EscapePressed(c.wait, p)) {
    p.print(p.user, kCp932, kInterruptedMessage);
    p.terminate(p.user, c.process, c.job);
    return Waited::kEscape;
  }
  p.pumpMessages(p.user, share);
  // The next look comes after the interval's worth of reading, not of the host's work.
  c.wait.lastWatch = p.now(p.user);
  return c.call.closing ? Waited::kClosed : Waited::kOutput;
}

Waited WatchWhenDue(SearchContext& c, const ReaderPlatform& p) {
  if (c.outputRead == nullptr || p.now(p.user) - c.wait.lastWatch < kWatchInterval)
    return Waited::kOutput;
  return Watch(c, kPumpShare, p);
}

Waited WaitForOutput(SearchContext& c, const ReaderPlatform& p) {
  WaitState& w = c.wait;
  while (c.outputRead != nullptr) {
    bool silent = w.unread == 0 && p.peek(p.user, c.outputRead, &w.unread) && w.unread == 0;
    uint32_t now = p.now(p.user);
    if (silent && w.silentPolls == 0) {
      w.silentSince = now;
      w.silentPolls = 1;
    }
    // Output, or a pipe empty for a moment only: the host is served by the clock (a pipe kept
    // full never runs dry), and the pipe looked at again at once.
    if (!silent || now - w.silentSince < kSpinWindow) {
      Waited watched =
          now - w.lastWatch >= kWatchInterval ? Watch(c, kPumpShare, p) : Waited::kOutput;
      if (watched != Waited::kOutput) return watched;
      if (!silent) break;
      p.sleep(p.user, 0);  // a yield, to the search if it waits for a processor
      continue;
    }
    // While the search is silent the host's messages may take the time the wait would sleep.
    uint32_t wait = PollWait(w.silentPolls - 1u);
    Waited watched = Watch(c, wait < kPumpShare ? wait : kPumpShare, p);
    if (watched != Waited::kOutput) return watched;
    p.sleep(p.user, wait);
    if (w.silentPolls <= kQuietAfter) ++w.silentPolls;
  }
  return Waited::kOutput;
}
