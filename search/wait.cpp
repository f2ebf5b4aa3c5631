#include "search/wait.h"

#include "host/texts.h"

namespace {

// Empty polls after which the wait is the full poll interval: 1 << 7 ms would pass it.
constexpr uint8_t kQuietAfter = 7;

// Escape counts from the start of the listing: a key still held down from before it counts only
// once it has been released.
bool EscapePressed(WaitState& wait, const ReaderPlatform& platform) {
  uint8_t state = platform.escapeState(platform.user);
  if (wait.escapeHeld) {
    wait.escapeHeld = (state & kEscapeDown) != 0;
    return false;
  }
  return state != 0;
}

}  // namespace

uint32_t PollWait(uint32_t quietSleeps) {
  return quietSleeps < kQuietAfter ? 1u << quietSleeps : kPollInterval;
}

bool OutputWaiting(WaitState& wait, const Search& search, const ReaderPlatform& platform) {
  return wait.unread > 0 || !platform.peek(platform.user, *search.outputRead, &wait.unread) ||
         wait.unread > 0;
}

void StartWait(WaitState& wait, const ReaderPlatform& platform) {
  // A key held down counts once released, and a press before the listing is forgotten.
  wait.escapeHeld = (platform.escapeState(platform.user) & kEscapeDown) != 0;
  wait.lastWatch = platform.now(platform.user);
  wait.silent = 0;
  wait.quietSleeps = 0;
  wait.silentLooks = 0;
  wait.slow = 0;
  wait.unread = 0;
}

Waited Watch(WaitState& wait, const Search& search, uint32_t share,
             const ReaderPlatform& platform) {
  if (EscapePressed(wait, platform)) {
    PrintText(platform, kInterruptedMessage);
    platform.terminate(platform.user, search.process, search.job);
    return Waited::kEscape;
  }
  platform.pumpMessages(platform.user, share);
  // The next look comes after the interval's worth of reading, not of the host's work.
  wait.lastWatch = platform.now(platform.user);
  return *search.closing ? Waited::kClosed : Waited::kOutput;
}

Waited WatchWhenDue(WaitState& wait, const Search& search, const ReaderPlatform& platform) {
  if (*search.outputRead == nullptr ||
      platform.now(platform.user) - wait.lastWatch < kWatchInterval)
    return Waited::kOutput;
  return Watch(wait, search, kPumpShare, platform);
}

bool SlowerThanTheReader(const WaitState& wait) {
  if (!wait.slow) return wait.unread < kBacklog || wait.silentLooks > kSpinLooks;
  return wait.silentLooks > 1 || wait.unread < kFilledPipe;
}

Waited WaitForOutput(WaitState& wait, const Search& search, const ReaderPlatform& platform) {
  while (*search.outputRead != nullptr) {
    bool silent = !OutputWaiting(wait, search, platform);
    uint32_t now = platform.now(platform.user);
    if (silent && !wait.silent) {
      wait.silentSince = now;
      wait.silent = 1;
      wait.silentLooks = 0;
    }
    if (silent && wait.silentLooks < UINT8_MAX) ++wait.silentLooks;
    if (!silent && wait.silent) wait.slow = SlowerThanTheReader(wait);
    // Output, or a pipe empty for a moment only: the host is served by the clock (a pipe kept
    // full never runs dry), and the pipe looked at again at once.
    if (!silent || (!wait.slow && now - wait.silentSince < kSpinWindow)) {
      Waited watched = now - wait.lastWatch >= kWatchInterval
                           ? Watch(wait, search, kPumpShare, platform)
                           : Waited::kOutput;
      if (watched != Waited::kOutput) return watched;
      if (!silent) break;
      platform.sleep(platform.user, 0);  // a yield, to the search if it waits for a processor
      continue;
    }
    // Within the spin window the waits stay short, so that a gap of a few milliseconds is not
    // overslept; past it they grow. The host's messages may take the time the wait would sleep.
    bool early = now - wait.silentSince < kSpinWindow;
    uint32_t nap = early ? 1 : PollWait(wait.quietSleeps);
    Waited watched = Watch(wait, search, nap < kPumpShare ? nap : kPumpShare, platform);
    if (watched != Waited::kOutput) return watched;
    platform.sleep(platform.user, nap);
    if (!early && wait.quietSleeps < kQuietAfter) ++wait.quietSleeps;
  }
  return Waited::kOutput;
}
