// The host stays responsive and in control while a search lists: its messages are dispatched and
// Escape is seen while output keeps coming, only presses made during the search count, and a
// listing that the host closes or lists again from one of its own messages breaks nothing.
#include <algorithm>
#include <atomic>

#include "testkit/busy_host.h"
#include "testkit/mixed_output.h"
#include "tests/wine/fixture.h"

namespace {

using Names = std::vector<std::wstring>;

const std::wstring kInterrupted = L"\u51e6\u7406\u3092\u4e2d\u65ad\u3057\u307e\u3057\u305f";

double Milliseconds(LONGLONG from, LONGLONG to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to - from) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LONGLONG Counter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

class HostControl : public PluginTest {};

// A search that prints without pause keeps the pipe full: the host's timer still ticks all
// through the listing, and Escape stops it long before the search would have ended, its child
// ended. (How soon is a figure of sarvik-bench's: here only the order of things is asserted.)
TEST_F(HostControl, SearchKeepingThePipeFullIsPumpedAndStoppedByEscape) {
  HostWindow window;
  ASSERT_NE(window.window, nullptr);
  const size_t lines = 4000000;  // a minute's listing: Escape comes after 3 s
  HANDLE handle =
      OpenChild(L"repeat:" + std::to_wstring(lines) + L":src\\\\full.c:12:int\\x20x;\\r\\n");
  ForgetEscape();
  std::atomic<DWORD> pressedAt{0};
  std::thread press([&] {
    Sleep(3000);
    pressedAt = GetTickCount();
    PressEscape();
  });
  SetTimer(window.window, 1, 10, nullptr);
  DWORD started = GetTickCount();
  size_t entries = 0;  // counted, not kept: all of them would not fit a 32-bit process
  FindRecord record;
  int last = api().findFirst(handle, nullptr, &record);
  for (; last == 1; last = api().findNext(handle, &record)) ++entries;
  DWORD ended = GetTickCount();
  KillTimer(window.window, 1);
  press.join();
  std::printf(
      "%zu entries in %lu ms, %zu ticks, longest without one %lu ms, stopped %lu ms after "
      "the press\n",
      entries, ended - started, window.ticks.size(), window.LongestGap(ended), ended - pressedAt);
  EXPECT_EQ(last, -1);
  EXPECT_LT(entries, lines);  // stopped, not ended
  EXPECT_EQ(host->Printed(), (Names{kInterrupted}));
  // Served all through: a listing that never pumped gets no tick, one that pumped only while
  // starting none in its second half.
  ASSERT_FALSE(window.ticks.empty());
  DWORD half = (ended - started) / 2;
  EXPECT_LE(window.ticks.front() - started, half);
  EXPECT_LE(ended - window.ticks.back(), half);
  EXPECT_EQ(WaitForSingleObject(Context(handle).process, kEnds), WAIT_OBJECT_0);
  api().close(handle);
}

// Escape pressed before the listing (to close a dialog, or in another program) is forgotten.
TEST_F(HostControl, EscapePressedBeforeTheListingDoesNotStopIt) {
  HANDLE handle = OpenChild(L"sleep:300 out:a.txt:1:x\\r\\n");
  PressEscapeAfter(0).join();
  Sleep(100);
  Listed listed = List(handle);
  EXPECT_EQ(listed.names, (Names{L"a.txt:1"}));
  EXPECT_TRUE(host->Printed().empty());
  api().close(handle);
}

// The host closes the listing from a message that the listing's own wait dispatched, with its pipe
// silent or kept full: the waiting call ends with -1, the child is ended, and the context goes
// once that call has returned. A block the size of a context, allocated right after the close,
// would be where a context freed too early is written.
TEST_F(HostControl, ListingClosedFromAMessageItDispatchedIsReleasedAfterItsCall) {
  HostWindow window;
  Load();
  Go go;  // the silent child prints only if the message was never dispatched
  HANDLE handle = nullptr, process = nullptr;
  BYTE* canary = nullptr;
  bool closed = false;
  window.onApp = [&] {
    DuplicateHandle(GetCurrentProcess(), Context(handle).process, GetCurrentProcess(), &process, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    EXPECT_EQ(api().close(handle), 1);
    closed = true;
    canary = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, sizeof(SearchContext)));
    memset(canary, 0x5a, sizeof(SearchContext));
  };
  // Wine now and then refuses to start a process, twice in a row too (see the stress test): the
  // plugin reports it and returns 0, as it must. Such a cycle is told apart from a leak.
  bool refused = false;
  auto cycle = [&](bool full) {
    refused = false;
    closed = false;
    go.Reset();
    WriteConfig({{L"GrepCommand", ChildCommand()}, {L"MessageOutput", L"1"}});
    handle = Open(L"\"" + folder + L"\" " +
                  (full ? L"repeat:1000000:a.txt:1:x\\r\\n"
                        : go.Step() + L" out:a.txt:1:x\\r\\n hang"));
    // However the cycle ends, failed assertions included, its listing is closed, its message
    // taken back and its blocks freed: a failure is this cycle's alone.
    AtExit end{[&] {
      MSG message;
      while (PeekMessageW(&message, window.window, WM_APP, WM_APP, PM_REMOVE)) {
      }
      if (!closed) api().close(handle);
      if (canary != nullptr) GlobalFree(canary);
      if (process != nullptr) CloseHandle(process);
      canary = nullptr;
      process = nullptr;
      host->calls.clear();
    }};
    FindRecord record;
    int last = 0;
    if (full) {
      int first = api().findFirst(handle, nullptr, &record);
      if (first == 0) {
        refused = true;
        return;
      }
      ASSERT_EQ(first, 1);
      PostMessageW(window.window, WM_APP, 0, 0);  // dispatched while the pipe stays full
      for (int i = 0; i < 1000000 && (last = api().findNext(handle, &record)) == 1; ++i) {
      }
    } else {
      PostMessageW(window.window, WM_APP, 0, 0);  // dispatched in the first wait
      last = api().findFirst(handle, nullptr, &record);
      if (last == 0) {
        refused = true;
        return;
      }
    }
    EXPECT_EQ(last, -1) << (full ? "full pipe" : "silent pipe");
    ASSERT_TRUE(closed) << "the message was not dispatched while the listing waited";
    ASSERT_NE(canary, nullptr);
    for (size_t i = 0; i < sizeof(SearchContext); ++i) ASSERT_EQ(canary[i], 0x5a) << i;
    EXPECT_EQ(WaitForSingleObject(process, kEnds), WAIT_OBJECT_0);
    EXPECT_EQ(host->Count(L"MesOk"), 0);
  };
  // The test host records every echoed line until the close: thousands in a full-pipe cycle, a
  // number that varies. Room for them all is made now, so that its growth is not measured.
  host->calls.reserve(1 << 17);
  // Warm up: the heap and Wine's own bookkeeping settle within the first hundred cycles or so.
  for (int i = 0; i < (ShortSoak() ? 20 : 100); ++i) cycle(i % 2 == 0);
  const int cycles = ShortSoak() ? 40 : 300;
  Usage before = MeasureUsage();
  int refusals = 0;
  for (int i = 0, left = cycles; left > 0 && !HasFatalFailure(); ++i) {
    cycle(i % 2 == 0);
    if (!refused) {
      --left;
      continue;
    }
    std::printf("a cycle's child was refused its start twice\n");
    ASSERT_LT(++refusals, 3) << "the child's start was refused again and again";
    before = MeasureUsage();
    left = cycles;
  }
  Usage after = MeasureUsage();
  std::printf("%d cycles: handles %u -> %u, private bytes %lu -> %lu\n", cycles, before.handles,
              after.handles, static_cast<unsigned long>(before.privateBytes),
              static_cast<unsigned long>(after.privateBytes));
  EXPECT_LE(after.handles, before.handles + kTransientHandles);
  // A context left behind would add 24 KB a cycle: about 1 MB in the fewest cycles.
  EXPECT_LT(after.privateBytes, before.privateBytes + 512 * 1024);
}

// From a message that the listing's wait dispatched, the host lists the same handle again, or asks
// for its next entry: refused, without touching the running listing, which lists all of its own.
// The actions on entries work, and other handles are unaffected.
TEST_F(HostControl, ListingCallsFromAMessageTheWaitDispatchedAreRefused) {
  HostWindow window;
  Load();
  Go go;  // the child prints once the message has been handled
  HANDLE handle = nullptr;
  window.onApp = [&] {
    FindRecord record;
    memset(&record, 0xcc, sizeof(record));
    EXPECT_EQ(api().findFirst(handle, nullptr, &record), 0);
    EXPECT_EQ(api().findNext(handle, &record), -1);
    EXPECT_EQ(record.name[0], static_cast<wchar_t>(0xcccc));  // untouched
    EXPECT_EQ(api().execute(handle, L"/a.txt:1"), 1);
    wchar_t path[kPathCapacity];
    EXPECT_EQ(api().intCopyTo(handle, L"a.txt:1", nullptr, path, kPathCapacity, nullptr), 1);
    HANDLE other = Open(L"\"" + folder + L"\" out:other.txt:7:z\\r\\n");
    EXPECT_EQ(List(other).names, (Names{L"other.txt:7"}));
    EXPECT_EQ(api().close(other), 1);
    go.Set();
  };
  WriteConfig({{L"GrepCommand", ChildCommand()}});
  const int warmUp = ShortSoak() ? 5 : 20, cycles = ShortSoak() ? 20 : 200;
  Usage before = MeasureUsage();
  int refusals = 0;
  for (int i = 0; i < warmUp + cycles && !HasFatalFailure(); ++i) {
    if (i == warmUp) before = MeasureUsage();
    go.Reset();
    handle = Open(L"\"" + folder + L"\" " + go.Step() +
                  L" out:a.txt:1:x\\r\\n sleep:50 out:b.txt:2:y\\r\\n");
    PostMessageW(window.window, WM_APP, 0, 0);
    Listed listed = List(handle);
    // The cycle's message and listing go with it, whatever an assertion below says.
    AtExit end{[&] {
      MSG message;
      while (PeekMessageW(&message, window.window, WM_APP, WM_APP, PM_REMOVE)) {
      }
      api().close(handle);
      host->calls.clear();
    }};
    if (listed.last == 0) {
      // Wine refused the child's start twice in a row: not the plugin's doing. Run again.
      ASSERT_LT(++refusals, 3) << "the child's start was refused again and again";
      --i;
      continue;
    }
    std::wstring printed;
    for (const std::wstring& text : host->Printed()) printed += text + L" | ";
    ASSERT_EQ(listed.names, (Names{L"a.txt:1", L"b.txt:2"}))
        << "cycle " << i << ", ended with " << listed.last << ", printed " << ToUtf8(printed);
    ASSERT_EQ(host->Executed().size(), 1u);
  }
  Usage after = MeasureUsage();
  EXPECT_LE(after.handles, before.handles + kTransientHandles);
  EXPECT_LT(after.privateBytes, before.privateBytes + 512 * 1024);
}

// A host that keeps its queue full (each message posting the next, or a timer whose handler takes
// longer than its period) holds no listing: the first result and Escape are taken while the
// host's work still goes on (a listing that waited for the queue to empty would return only once
// the work was over), and the host's own work goes on all the while.
TEST_F(HostControl, HostThatNeverEmptiesItsQueueHoldsNoListing) {
  const DWORD work = 5 * 60 * 1000;  // ends by itself, as a host's work does
  for (BusyHost busy : {BusyHost::kPostingItselfWork, BusyHost::kSlowTimer}) {
    HostWindow window;
    HANDLE handle = OpenChild(L"stamp hang");
    ForgetEscape();
    StartBusy(window, busy, work);
    std::atomic<DWORD> pressedAt{0};
    std::thread press([&] {
      Sleep(1000);
      pressedAt = GetTickCount();
      PressEscape();
    });
    LONGLONG called = Counter();
    FindRecord record;
    int first = api().findFirst(handle, nullptr, &record);
    LONGLONG returned = Counter();
    bool workingAtFirst = window.Working();
    LONGLONG stamp = _wtoi64(record.name + 10);  // stamp.txt:COUNTER
    size_t doneBefore = window.Done();
    int next = first == 1 ? api().findNext(handle, &record) : first;
    DWORD ended = GetTickCount();
    bool workingAtEnd = window.Working();
    press.join();
    size_t done = window.Done() - doneBefore;
    window.StopWork();
    std::printf("%s: first entry %.1f ms after ApiFindFirst, %.1f ms after it was written; "
                "stopped %lu ms after Escape; %zu of the host's messages handled meanwhile\n",
                Describe(busy), Milliseconds(called, returned), Milliseconds(stamp, returned),
                ended - pressedAt, done);
    EXPECT_EQ(first, 1) << Describe(busy);
    EXPECT_EQ(next, -1) << Describe(busy);
    EXPECT_TRUE(workingAtFirst) << Describe(busy);
    EXPECT_TRUE(workingAtEnd) << Describe(busy);
    EXPECT_GT(done, 0u) << Describe(busy);  // the host served while the listing waited
    api().close(handle);
    host->calls.clear();
  }
}

// Under such a host a long listing still goes on to its end while the host's work goes on. The
// work is given ten times what the same listing takes under a quiet host, measured first (a tenth
// of its lines, times ten), so that the bound grows with the machine's load.
TEST_F(HostControl, LongListingUnderABusyHostEndsWhileTheHostStillWorks) {
  const int lines = ShortSoak() ? 20000 : 200000;
  WriteBytes(folder + L"output.txt", MixedOutput(lines));
  WriteBytes(folder + L"tenth.txt", MixedOutput(lines / 10));
  DWORD started = GetTickCount();
  HANDLE quiet = OpenChild(L"cat:" + folder + L"tenth.txt");
  ASSERT_EQ(List(quiet).names.size(), static_cast<size_t>(lines / 10));
  api().close(quiet);
  const DWORD alone = 10 * (GetTickCount() - started);
  for (BusyHost busy : {BusyHost::kPostingItselfWork, BusyHost::kSlowTimer}) {
    HostWindow window;
    HANDLE handle = OpenChild(L"cat:" + folder + L"output.txt");
    StartBusy(window, busy, 10 * alone + 30000);
    started = GetTickCount();
    size_t entries = List(handle).names.size();
    DWORD took = GetTickCount() - started;
    bool working = window.Working();
    size_t done = window.Done();
    window.StopWork();
    api().close(handle);
    std::printf("%d lines under %s: %lu ms (about %lu ms under a quiet host), %zu of its messages "
                "handled\n",
                lines, Describe(busy), took, alone, done);
    EXPECT_EQ(entries, static_cast<size_t>(lines)) << Describe(busy);
    EXPECT_TRUE(working) << Describe(busy);  // held, it would take all of the host's work
    EXPECT_GT(done, 0u) << Describe(busy);
  }
}

// A quit request that the wait takes from the queue is held, not left there to end every wait at
// once: the host's thread spends no more time in a silent search than without it, and finds its
// quit, with its exit code, once the listing call has returned.
TEST_F(HostControl, QuitRequestIsHeldWithoutSpinningAndGivenBackAfterTheCall) {
  auto cpu = [] {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return (static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) / 10000 +
           (static_cast<ULONGLONG>(user.dwHighDateTime) << 32 | user.dwLowDateTime) / 10000;
  };
  ULONGLONG spent[2];
  for (bool quit : {false, true}) {
    HANDLE handle = OpenChild(L"sleep:2000 out:a.txt:1:x\\r\\n");
    if (quit) PostQuitMessage(7);
    ULONGLONG before = cpu();
    FindRecord record;
    EXPECT_EQ(api().findFirst(handle, nullptr, &record), 1);
    spent[quit] = cpu() - before;
    MSG message;
    EXPECT_EQ(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, quit);
    if (quit) {
      EXPECT_EQ(message.wParam, 7u);
    }
    api().close(handle);
  }
  std::printf("the host thread's time in a 2 s silent wait: %llu ms, with a quit request %llu ms\n",
              spent[0], spent[1]);
  // Spinning on the quit took 1,310 ms; the bound is relative, as both figures grow together on a
  // loaded machine.
  EXPECT_LT(spent[1], 2 * spent[0] + 300);
}

// A host that closes the listing from one of its messages and then unloads the plugin (as a host
// unloading plugins it no longer uses) returns into code that is still there: the host goes on.
TEST_F(HostControl, HostThatClosesAndUnloadsFromAMessageGoesOn) {
  Load({{L"GrepCommand", ChildCommand()}});
  host.reset();  // the test's own host lets go of the DLL; the role loads it afresh
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string role = kCloseAndUnloadRole;
  std::wstring command = std::wstring(L"\"") + self + L"\" " +
                         std::wstring(role.begin(), role.end()) + L" " + folder;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &child));
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(code, 0u) << std::hex << code;
}

}  // namespace
