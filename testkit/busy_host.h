// A host's window that keeps its own queue busy, for the tests and the benchmarks: a message-only
// window of the calling thread that counts its timer's ticks as they are dispatched (each tick's
// handler taking `tickWork` ms), runs `onApp` for a posted WM_APP, and does incremental work as a
// UI thread does, each step posting the next (kStep). Either kind of work ends by itself after the
// time it was given, as a host's does, so that a plugin that waits for the queue to empty returns.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "standin/host_standin.h"

struct HostWindow {
  static constexpr UINT kStep = WM_APP + 1;
  HWND window = nullptr;
  std::vector<DWORD> ticks;
  std::function<void()> onApp;
  DWORD tickWork = 0;
  bool working = false;
  DWORD workUntil = 0;
  long steps = 0;

  HostWindow() {
    window = MakeMessageWindow(L"sarvik-test-host-window", Procedure);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~HostWindow() { DestroyWindow(window); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_TIMER) {
      self->ticks.push_back(GetTickCount());
      if (self->tickWork > 0) Sleep(self->tickWork);
      if (self->tickWork > 0 && GetTickCount() >= self->workUntil) KillTimer(window, 1);
    }
    if (self != nullptr && message == WM_APP && self->onApp) self->onApp();
    if (self != nullptr && message == kStep) {
      ++self->steps;
      if (self->working && GetTickCount() < self->workUntil) PostMessageW(window, kStep, 0, 0);
    }
    return DefWindowProcW(window, message, w, l);
  }

  void StartWork(DWORD milliseconds) {
    working = true;
    workUntil = GetTickCount() + milliseconds;
    PostMessageW(window, kStep, 0, 0);
  }
  // A 10 ms timer whose handler takes 15 ms: its ticks are always due.
  void StartSlowTimer(DWORD milliseconds) {
    tickWork = 15;
    workUntil = GetTickCount() + milliseconds;
    SetTimer(window, 1, 10, nullptr);
  }
  // Ends either kind of work and takes what is left of it from the queue.
  void StopWork() {
    working = false;
    KillTimer(window, 1);
    tickWork = 0;
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // Whether the work given is still going on: a listing that waited for the host's queue to empty
  // would return only once it was over.
  bool Working() const { return static_cast<LONG>(workUntil - GetTickCount()) > 0; }
  // How much of its work the host got done: steps, or ticks.
  size_t Done() const { return static_cast<size_t>(steps) + ticks.size(); }

  DWORD LongestGap(DWORD until) const {
    DWORD longest = 0;
    for (size_t i = 1; i < ticks.size(); ++i) longest = std::max(longest, ticks[i] - ticks[i - 1]);
    return ticks.empty() ? until : std::max(longest, until - ticks.back());
  }
};

// The two kinds of host that never let their queue empty.
enum class BusyHost { kPostingItselfWork, kSlowTimer };

inline const char* Describe(BusyHost busy) {
  return busy == BusyHost::kPostingItselfWork ? "a host posting itself work"
                                              : "a 10 ms timer with a 15 ms handler";
}

inline void StartBusy(HostWindow& window, BusyHost busy, DWORD milliseconds) {
  if (busy == BusyHost::kPostingItselfWork)
    window.StartWork(milliseconds);
  else
    window.StartSlowTimer(milliseconds);
}
