// sarvik-bench: how close listing through the plugin comes to what the pipe allows, its memory
// for a long listing, and how soon the first entry is there. Runs under Wine or on Windows, from
// the build folder (it needs sarvik.dll and sarvik-child.exe beside it).
//
//   sarvik-bench throughput LINES [PER_FILE]
//                                    plugin (message output off, on) against a bare reader;
//                                    PER_FILE consecutive lines name one file (default 1)
//   sarvik-bench pace LINES BURST GAP_MS
//                                    the same output written steadily, then BURST lines at a
//                                    time GAP_MS apart: the plugin against a reader that never
//                                    sleeps, and the reader's sleeps counted through its seam;
//                                    the lines carry byte columns, and the plugin lists them
//                                    with EntryText and ColumnNumbers on beside both off
//   sarvik-bench pumping LINES [DLL] the longest the host's messages wait while LINES lines are
//                                    listed from a writer that keeps the pipe full (by a 10 ms
//                                    timer's ticks); DLL: another sarvik.dll to measure
//   sarvik-bench memory LINES        peak private bytes while listing LINES lines
//   sarvik-bench latency RUNS        child's first output to ApiFindFirst returning
//   sarvik-bench hosts LINES PAIRS   LINES lines listed by sarvik's reader under a quiet host, a
//                                    host whose 10 ms timer's handler takes 15 ms, and a host
//                                    posting itself work, against the same reader never sleeping
//                                    and the pipe alone; then the quiet and the timer host with
//                                    every wait rounded up to 15.6 ms (Windows' default timer
//                                    tick): medians of side-by-side runs
//   sarvik-bench control RUNS        under each kind of host: an entry followed by a silence,
//                                    from its line written to the host; Escape, from the press
//                                    to the listing's end; medians of RUNS
//   sarvik-bench slow LINES GAP_MS [BYTES]  a search printing one line (of BYTES) every GAP_MS: the
//   reader's looks
//                                    at the pipe, yields and waits a line, and the processor time
//                                    of the host's thread against the listing's
//   sarvik-bench names LINES         LINES distinct names climbing back and forth ("a\..\a\..")
//                                    against LINES plain missing names, listed through the plugin
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "plugin/context_win32.h"
#include "search/reader_win32.h"
#include "search/reader.h"
#include "testkit/busy_host.h"
#include "testkit/mixed_output.h"
#include "standin/host_standin.h"
#include "testkit/unique_handle.h"

namespace {

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Workspace {
  std::wstring folder;
  std::wstring output;  // the file the child writes out
  std::wstring childCommand;
};

void WriteWholeFile(const std::wstring& path, const void* data, size_t size) {
  UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr);
}

// The files the output names exist, as they would after a real search.
void CreateNamedFiles(const std::wstring& folder) {
  CreateDirectoryW((folder + L"src").c_str(), nullptr);
  for (int i = 0; i < 97; ++i)
    WriteWholeFile(folder + L"src\\file" + std::to_wstring(i) + L".c", "", 0);
  for (int i = 0; i < 13; ++i)
    WriteWholeFile(folder + L"\u30c7\u30fc\u30bf" + std::to_wstring(i) + L".txt", "", 0);
}

Workspace Prepare(int lines, int perFile = 1, bool columns = false) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  Workspace w;
  w.folder = std::wstring(temp) + L"sarvik-bench-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(w.folder.c_str(), nullptr);
  CopyFileW((ProgramDirectory() + L"sarvik.dll").c_str(), (w.folder + L"sarvik.dll").c_str(),
            FALSE);
  w.output = w.folder + L"output.txt";
  CreateNamedFiles(w.folder);
  std::string bytes = MixedOutput(lines, nullptr, perFile, columns);
  WriteWholeFile(w.output, bytes.data(), bytes.size());
  w.childCommand = L"\"" + ProgramDirectory() + L"sarvik-child.exe" + L"\"";
  return w;
}

void Cleanup(const Workspace& w) {
  for (int i = 0; i < 97; ++i)
    DeleteFileW((w.folder + L"src\\file" + std::to_wstring(i) + L".c").c_str());
  for (int i = 0; i < 13; ++i)
    DeleteFileW((w.folder + L"\u30c7\u30fc\u30bf" + std::to_wstring(i) + L".txt").c_str());
  RemoveDirectoryW((w.folder + L"src").c_str());
  DeleteFileW(w.output.c_str());
  DeleteFileW((w.folder + L"sarvik.ini").c_str());
  DeleteFileW((w.folder + L"sarvik.dll").c_str());
  RemoveDirectoryW(w.folder.c_str());
}

// `entryText` turns both EntryText and ColumnNumbers on.
void WriteIni(const Workspace& w, bool messageOutput, bool entryText = false) {
  std::wstring text = L"\xfeff[Config]\r\nGrepCommand=" + w.childCommand + L"\r\nMessageOutput=" +
                      (messageOutput ? L"1" : L"0") + L"\r\nEntryText=" +
                      (entryText ? L"1" : L"0") + L"\r\nColumnNumbers=" +
                      (entryText ? L"1" : L"0") + L"\r\n";
  WriteWholeFile(w.folder + L"sarvik.ini", text.data(), text.size() * sizeof(wchar_t));
}

// The limit the design allows: the same child started the same way, and the same pipe calls
// (a peek, a 100 ms pause while it is empty, reads of at most 256 bytes), nothing else. With
// `neverSleep`, only the reads, each waiting for the child: no wait could be shorter.
long BareReader(const Workspace& w, double* seconds, const std::wstring& script,
                bool neverSleep = false) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  UniqueHandle readEnd, writeEnd, inRead, inWrite;
  CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 0);
  CreatePipe(inRead.put(), inWrite.put(), &inherit, 0);
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(inWrite.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.hStdInput = inRead.get();
  startup.hStdOutput = writeEnd.get();
  startup.hStdError = writeEnd.get();
  PROCESS_INFORMATION child = {};
  std::wstring command = w.childCommand + L"  " + script;
  double start = Seconds();
  CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0x08000010, nullptr, nullptr,
                 &startup, &child);
  UniqueHandle process(child.hProcess);
  CloseHandle(child.hThread);
  writeEnd.reset();  // so that the pipe breaks when the child ends
  inRead.reset();
  long lines = 0;
  char buffer[257];
  for (;;) {
    DWORD available = 0;
    if (!neverSleep && PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &available, nullptr) &&
        available == 0) {
      Sleep(100);
      continue;
    }
    DWORD got = 0;
    if (!ReadFile(readEnd.get(), buffer, 256, &got, nullptr)) break;
    lines += std::count(buffer, buffer + got, '\n');
  }
  *seconds = Seconds() - start;
  return lines;
}

// Lists the whole output through the plugin; samples private bytes every `sampleEvery` entries.
// With `peak`, also gives the private bytes just before ApiFindFirst (`start`) and the most seen
// while listing, sampled every `sampleEvery` entries.
long PluginListing(const Workspace& w, bool messageOutput, double* seconds,
                   const std::wstring& script, size_t* peak = nullptr, long sampleEvery = 0,
                   size_t* start = nullptr, bool entryText = false) {
  WriteIni(w, messageOutput, entryText);
  TestHost host;
  host.Load(w.folder + L"sarvik.dll");
  if (messageOutput) host.onCall = [&host](const HostCall&) { host.calls.clear(); };
  BYTE hostRecord[kHostRecordSize] = {};
  OpenResultRecord result;
  std::wstring argument = L"\"" + w.folder + L"\" " + script;
  HANDLE handle = host.api().open(argument.c_str(), hostRecord, &result);
  FindRecord record;
  long entries = 0;
  if (peak != nullptr) *peak = *start = PrivateBytes();
  double began = Seconds();
  for (int r = host.api().findFirst(handle, nullptr, &record); r == 1;
       r = host.api().findNext(handle, &record)) {
    ++entries;
    if (peak != nullptr && entries % sampleEvery == 0) *peak = std::max(*peak, PrivateBytes());
  }
  *seconds = Seconds() - began;
  if (peak != nullptr) *peak = std::max(*peak, PrivateBytes());
  host.api().close(handle);
  return entries;
}

// Best of five runs each, interleaved, so a busy moment of the machine hits all three alike.
int Throughput(int lines, int perFile) {
  Workspace w = Prepare(lines, perFile);
  double bare = 1e9, off = 1e9, on = 1e9;
  long bareLines = 0, offEntries = 0, onEntries = 0;
  for (int run = 0; run < 5; ++run) {
    double seconds = 0;
    bareLines = BareReader(w, &seconds, L"cat:" + w.output);
    bare = std::min(bare, seconds);
    offEntries = PluginListing(w, false, &seconds, L"cat:" + w.output);
    off = std::min(off, seconds);
    onEntries = PluginListing(w, true, &seconds, L"cat:" + w.output);
    on = std::min(on, seconds);
  }
  std::printf("lines %d, %d consecutive lines per file, best of 5\n", lines, perFile);
  std::printf("bare reader      %8ld lines    %7.3f s  %9.0f lines/s\n", bareLines, bare,
              bareLines / bare);
  std::printf("plugin, echo off %8ld entries  %7.3f s  %9.0f entries/s  %.3f of bare\n", offEntries,
              off, offEntries / off, (offEntries / off) / (bareLines / bare));
  std::printf("plugin, echo on  %8ld entries  %7.3f s  %9.0f entries/s  %.3f of bare\n", onEntries,
              on, onEntries / on, (onEntries / on) / (bareLines / bare));
  Cleanup(w);
  return offEntries == lines && onEntries == lines ? 0 : 1;
}

// The reader's sleeps, told apart by whether output was already waiting when one ended: those were
// slept while the child printed (or waited on a full pipe).
struct Sleeps {
  const SearchContext* context;
  long count = 0, pending = 0;
  double seconds = 0, pendingSeconds = 0;
};

void CountedSleep(void* user, uint32_t milliseconds) {
  auto* s = static_cast<Sleeps*>(user);
  double began = Seconds();
  Sleep(milliseconds);
  double slept = Seconds() - began;
  ++s->count;
  s->seconds += slept;
  DWORD available = 0;
  if (PeekNamedPipe(s->context->outputRead, nullptr, 0, nullptr, &available, nullptr) &&
      available > 0) {
    ++s->pending;
    s->pendingSeconds += slept;
  }
}

// The plugin's own reader, linked in, over the same child: entries, and its sleeps through the
// seam (the real calls ignore the user pointer, so it can carry the count).
long CountedListing(const Workspace& w, const std::wstring& script, Sleeps* sleeps) {
  auto context = std::make_unique<SearchContext>();
  memset(context.get(), 0, sizeof(SearchContext));
  context->encoding = Cp932Encoding();
  std::wstring command = w.childCommand + L"  " + script;
  wcsncpy(context->commandLine, command.c_str(), kCommandLineLength);
  StartedSearch started = {};
  if (!StartSearchProcess(context->commandLine, nullptr, started, Win32Launch())) return -1;
  TakeStarted(*context, started);
  sleeps->context = context.get();
  ReaderPlatform reader = Win32Reader();
  reader.user = sleeps;
  reader.sleep = CountedSleep;
  FindRecord record;
  long entries = 0;
  Search search = SearchOf(*context);
  if (ReadFirstOutput(context->reader, search, reader) == Waited::kOutput)
    while (TakeNextLine(context->reader, search, &record, reader) == Taken::kEntry) ++entries;
  CloseSearchHandles(*context);
  return entries;
}

// What the reader does while a search is slower than it: its looks at the pipe, its yields and
// its waits, counted through the seam.
struct Looks {
  long peeks = 0, yields = 0, waits = 0;
};
Looks* g_looks = nullptr;

bool CountedPeek(void* user, void* pipe, uint32_t* available) {
  ++g_looks->peeks;
  return Win32Reader().peek(user, pipe, available);
}

void CountedWait(void* user, uint32_t milliseconds) {
  ++(milliseconds == 0 ? g_looks->yields : g_looks->waits);
  Win32Reader().sleep(user, milliseconds);
}

double ThreadSeconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

int Slow(int lines, int gap, int lineBytes) {
  Workspace w = Prepare(lines, 16);
  if (lineBytes > 0) {  // lines of that length instead, as minified code or JSON logs have
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
      std::string line = "src\\file" + std::to_string(i % 97) + ".c:" + std::to_string(i + 1) + ":";
      line.resize(static_cast<size_t>(lineBytes), 'x');
      bytes += line + "\r\n";
    }
    WriteWholeFile(w.output, bytes.data(), bytes.size());
  }
  Looks looks;
  g_looks = &looks;
  auto context = std::make_unique<SearchContext>();
  memset(context.get(), 0, sizeof(SearchContext));
  context->encoding = Cp932Encoding();
  std::wstring command = w.childCommand + L"  bursts:1:" + std::to_wstring(gap) + L":" + w.output;
  wcsncpy(context->commandLine, command.c_str(), kCommandLineLength);
  StartedSearch started = {};
  if (!StartSearchProcess(context->commandLine, nullptr, started, Win32Launch())) return 1;
  TakeStarted(*context, started);
  ReaderPlatform reader = Win32Reader();
  reader.peek = CountedPeek;
  reader.sleep = CountedWait;
  FindRecord record;
  long entries = 0;
  double began = Seconds(), busy = ThreadSeconds();
  Search search = SearchOf(*context);
  if (ReadFirstOutput(context->reader, search, reader) == Waited::kOutput)
    while (TakeNextLine(context->reader, search, &record, reader) == Taken::kEntry) ++entries;
  double seconds = Seconds() - began;
  busy = ThreadSeconds() - busy;
  CloseSearchHandles(*context);
  std::printf("%ld entries, one line every %d ms (%d bytes): %.3f s\n", entries, gap, lineBytes,
              seconds);
  std::printf("a line: %.1f looks at the pipe, %.1f yields, %.1f waits; host thread busy %.0f%%\n",
              static_cast<double>(looks.peeks) / entries,
              static_cast<double>(looks.yields) / entries,
              static_cast<double>(looks.waits) / entries, 100 * busy / seconds);
  Cleanup(w);
  return entries == lines ? 0 : 1;
}

// Distinct names that climb back and forth through a folder that exists, against as many plain
// missing names of the same length (the pipe's share alike): each a missing file, each looked at
// afresh. Best of three, interleaved.
int Names(int lines) {
  Workspace w = Prepare(0);
  CreateDirectoryW((w.folder + L"a").c_str(), nullptr);
  std::string climbing, plain;
  std::string climb;
  for (int i = 0; i < 40; ++i) climb += "a\\..\\";
  for (int i = 0; i < lines; ++i) {
    climbing += climb + "x" + std::to_string(i) + ".txt:1:x\r\n";
    plain += std::string(climb.size(), 'p') + "x" + std::to_string(i) + ".txt:1:x\r\n";
  }
  std::wstring climbingFile = w.folder + L"climbing.txt", plainFile = w.folder + L"plain.txt";
  WriteWholeFile(climbingFile, climbing.data(), climbing.size());
  WriteWholeFile(plainFile, plain.data(), plain.size());
  double best[2] = {1e9, 1e9};
  long entries[2] = {0, 0};
  for (int run = 0; run < 3; ++run) {
    const std::wstring* files[] = {&plainFile, &climbingFile};
    for (int kind = 0; kind < 2; ++kind) {
      double seconds = 0;
      entries[kind] = PluginListing(w, false, &seconds, L"cat:" + *files[kind]);
      best[kind] = std::min(best[kind], seconds);
    }
  }
  std::printf("%d names, best of 3\n", lines);
  std::printf("plain missing      %7ld entries  %7.3f s\n", entries[0], best[0]);
  std::printf("climbing (%zu bytes) %6ld entries  %7.3f s  %.2f of the plain names' time\n",
              climb.size(), entries[1], best[1], best[1] / best[0]);
  DeleteFileW(climbingFile.c_str());
  DeleteFileW(plainFile.c_str());
  RemoveDirectoryW((w.folder + L"a").c_str());
  Cleanup(w);
  return entries[0] == lines && entries[1] == lines ? 0 : 1;
}

// Best of three, interleaved: listing time through the plugin against a reader that never sleeps,
// for a child that writes steadily and for one that writes in bursts; then the reader's sleeps.
int Pace(int lines, int burst, int gap) {
  Workspace w = Prepare(lines, 16, /*columns=*/true);
  struct Writer {
    const char* name;
    std::wstring script;
  } writers[] = {
      {"steady", L"cat:" + w.output},
      {"bursts",
       L"bursts:" + std::to_wstring(burst) + L":" + std::to_wstring(gap) + L":" + w.output},
  };
  int failed = 0;
  for (const Writer& writer : writers) {
    double bare = 1e9, plugin = 1e9, withText = 1e9, seconds = 0;
    long bareLines = 0, entries = 0, textEntries = 0;
    Sleeps fewest;
    fewest.pendingSeconds = 1e9;
    for (int run = 0; run < 3; ++run) {
      bareLines = BareReader(w, &seconds, writer.script, /*neverSleep=*/true);
      bare = std::min(bare, seconds);
      entries = PluginListing(w, false, &seconds, writer.script);
      plugin = std::min(plugin, seconds);
      textEntries = PluginListing(w, false, &seconds, writer.script, nullptr, 0, nullptr, true);
      withText = std::min(withText, seconds);
      Sleeps sleeps;
      if (CountedListing(w, writer.script, &sleeps) != lines) ++failed;
      if (sleeps.pendingSeconds < fewest.pendingSeconds) fewest = sleeps;
    }
    if (writer.script[0] == L'b')
      std::printf("%d lines in bursts of %d lines, %d ms apart, best of 3\n", lines, burst, gap);
    else
      std::printf("%d lines written steadily, best of 3\n", lines);
    std::printf("never sleeping     %8ld lines    %7.3f s\n", bareLines, bare);
    std::printf("plugin, echo off   %8ld entries  %7.3f s  %.2f of the time never sleeping takes\n",
                entries, plugin, bare / plugin);
    std::printf("text and column    %8ld entries  %7.3f s  %.2f of the time without them\n",
                textEntries, withText, withText / plugin);
    std::printf("reader's sleeps    %8ld, %.3f s; ended with output waiting: %ld, %.3f s\n\n",
                fewest.count, fewest.seconds, fewest.pending, fewest.pendingSeconds);
    if (entries != lines || textEntries != lines) ++failed;
  }
  Cleanup(w);
  return failed == 0 ? 0 : 1;
}

// The host's timer ticks only when the plugin pumps: the longest gap between ticks is the longest
// the host's window went unanswered (to within the timer's own 10 ms).
std::vector<DWORD>* g_ticks = nullptr;
LRESULT CALLBACK TickingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_TIMER && g_ticks != nullptr) g_ticks->push_back(GetTickCount());
  return DefWindowProcW(window, message, w, l);
}

int Pumping(int lines, const wchar_t* dll) {
  Workspace w = Prepare(lines, 16);
  if (dll != nullptr) CopyFileW(dll, (w.folder + L"sarvik.dll").c_str(), FALSE);
  HWND window = MakeMessageWindow(L"sarvik-bench-ticks", TickingProc);
  std::vector<DWORD> ticks;
  g_ticks = &ticks;
  SetTimer(window, 1, 10, nullptr);
  DWORD started = GetTickCount();
  double seconds = 0;
  long entries = PluginListing(w, false, &seconds, L"cat:" + w.output);
  DWORD ended = GetTickCount();
  KillTimer(window, 1);
  g_ticks = nullptr;
  DestroyWindow(window);
  DWORD longest = ticks.empty() ? ended - started : ticks.front() - started;
  for (size_t i = 1; i < ticks.size(); ++i) longest = std::max(longest, ticks[i] - ticks[i - 1]);
  if (!ticks.empty()) longest = std::max(longest, ended - ticks.back());
  std::printf(
      "%ld entries in %.3f s; the host's 10 ms timer ticked %zu times, longest between "
      "ticks %lu ms\n",
      entries, seconds, ticks.size(), static_cast<unsigned long>(longest));
  Cleanup(w);
  return entries == lines ? 0 : 1;
}

int Memory(int lines) {
  Workspace w = Prepare(lines);
  double seconds = 0;
  size_t peak = 0, start = 0;
  long entries = PluginListing(w, false, &seconds, L"cat:" + w.output, &peak,
                               lines >= 100000 ? 10000 : 100, &start);
  std::printf(
      "lines %7d: %7ld entries, private bytes at ApiFindFirst %zu, peak while listing %zu "
      "(+%zu)\n",
      lines, entries, start, peak, peak - start);
  Cleanup(w);
  return entries == lines ? 0 : 1;
}

int Latency(int runs) {
  Workspace w = Prepare(0);
  WriteIni(w, false);
  TestHost host;
  host.Load(w.folder + L"sarvik.dll");
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> delays;
  for (int i = 0; i < runs; ++i) {
    BYTE hostRecord[kHostRecordSize] = {};
    OpenResultRecord result;
    // Vary the child's pause so its first write falls anywhere in the 100 ms poll.
    std::wstring argument =
        L"\"" + w.folder + L"\" sleep:" + std::to_wstring(37 * i % 100) + L" stamp";
    HANDLE handle = host.api().open(argument.c_str(), hostRecord, &result);
    FindRecord record;
    int r = host.api().findFirst(handle, nullptr, &record);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    std::wstring name = record.name;
    if (r == 1 && name.rfind(L"stamp.txt:", 0) == 0) {
      long long written = _wtoi64(name.c_str() + 10);
      delays.push_back(1000.0 * static_cast<double>(now.QuadPart - written) /
                       static_cast<double>(frequency.QuadPart));
    }
    host.api().close(handle);
  }
  std::sort(delays.begin(), delays.end());
  if (delays.empty()) return 1;
  std::printf(
      "first output to ApiFindFirst returning, %zu runs: min %.1f ms, median %.1f ms, "
      "max %.1f ms\n",
      delays.size(), delays.front(), delays[delays.size() / 2], delays.back());
  Cleanup(w);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Windows wakes a timed wait at its timer's tick, 15.6 ms by default: a wait of 1 ms lasts a
// tick. A message still ends the wait at once.
void TickRoundedSleep(void*, uint32_t milliseconds) {
  DWORD ticks = (milliseconds * 1000 + 15624) / 15625;
  MsgWaitForMultipleObjects(0, nullptr, FALSE, (ticks * 15625 + 999) / 1000, QS_ALLINPUT);
}

// The plugin's own reader, linked in, under a host of the given kind (none: a quiet one) on this
// thread: the seconds the listing takes. `neverSleep`: every wait is skipped, so the reader polls
// without pause; no wait could be shorter.
void NoSleep(void*, uint32_t) {}

double HostedListing(const Workspace& w, const std::wstring& script, const BusyHost* busy,
                     bool tickRounded, long* entries, bool neverSleep = false) {
  auto context = std::make_unique<SearchContext>();
  memset(context.get(), 0, sizeof(SearchContext));
  context->encoding = Cp932Encoding();
  wcscpy(context->baseDirectory, w.folder.c_str());
  std::wstring command = w.childCommand + L"  " + script;
  wcsncpy(context->commandLine, command.c_str(), kCommandLineLength);
  HostWindow window;
  if (busy != nullptr) StartBusy(window, *busy, 10 * 60 * 1000);
  ReaderPlatform reader = Win32Reader();
  if (tickRounded) reader.sleep = TickRoundedSleep;
  if (neverSleep) reader.sleep = NoSleep;
  double began = Seconds();
  *entries = 0;
  StartedSearch started = {};
  if (!StartSearchProcess(context->commandLine, nullptr, started, Win32Launch())) return 0;
  TakeStarted(*context, started);
  Search search = SearchOf(*context);
  StartListing(context->reader, search, reader);
  FindRecord record;
  if (ReadFirstOutput(context->reader, search, reader) == Waited::kOutput)
    while (TakeNextLine(context->reader, search, &record, reader) == Taken::kEntry) ++*entries;
  double seconds = Seconds() - began;
  window.StopWork();
  CloseSearchHandles(*context);
  return seconds;
}

// Side by side, PAIRS times: each run of a kind of host is set against the runs next to it.
int Hosts(int lines, int pairs) {
  Workspace w = Prepare(lines, 16);
  const std::wstring script = L"cat:" + w.output;
  const BusyHost timer = BusyHost::kSlowTimer, posting = BusyHost::kPostingItselfWork;
  struct Kind {
    const char* name;
    const BusyHost* busy;
    bool tickRounded;
    std::vector<double> seconds;
  } kinds[] = {
      {"quiet host", nullptr, false, {}},
      {"timer host", &timer, false, {}},
      {"posting host", &posting, false, {}},
      {"quiet host, waits rounded to 15.6 ms", nullptr, true, {}},
      {"timer host, waits rounded to 15.6 ms", &timer, true, {}},
  };
  std::vector<double> never, bare;
  int failed = 0;
  for (int pair = 0; pair < pairs; ++pair) {
    double seconds = 0;
    if (BareReader(w, &seconds, script, /*neverSleep=*/true) != lines) ++failed;
    bare.push_back(seconds);
    long entries = 0;
    never.push_back(HostedListing(w, script, nullptr, false, &entries, /*neverSleep=*/true));
    if (entries != lines) ++failed;
    for (Kind& kind : kinds) {
      long entries = 0;
      kind.seconds.push_back(HostedListing(w, script, kind.busy, kind.tickRounded, &entries));
      if (entries != lines) ++failed;
    }
  }
  auto ratio = [&](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
    return Median(ratios);
  };
  std::printf("%d lines, %d runs of each side by side: medians\n", lines, pairs);
  std::printf("%-40s %7.3f s\n", "the pipe alone (reads only)", Median(bare));
  std::printf("%-40s %7.3f s\n", "sarvik's reader never sleeping", Median(never));
  for (const Kind& kind : kinds)
    std::printf("%-40s %7.3f s  %.2f of never sleeping\n", kind.name, Median(kind.seconds),
                ratio(kind.seconds, never));
  std::printf(
      "quiet / timer host %.2f, quiet / posting host %.2f; rounded: quiet / timer host "
      "%.2f\n",
      ratio(kinds[0].seconds, kinds[1].seconds), ratio(kinds[0].seconds, kinds[2].seconds),
      ratio(kinds[3].seconds, kinds[4].seconds));
  Cleanup(w);
  return failed == 0 ? 0 : 1;
}

// How soon an entry followed by a silence reaches the host, and how soon Escape ends a listing,
// through the DLL, under a quiet host and under each kind of busy one.
int Control(int runs) {
  Workspace w = Prepare(0);
  WriteIni(w, false);
  TestHost host;
  host.Load(w.folder + L"sarvik.dll");
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const BusyHost timer = BusyHost::kSlowTimer, posting = BusyHost::kPostingItselfWork;
  const BusyHost* hosts[] = {nullptr, &timer, &posting};
  for (const BusyHost* busy : hosts) {
    std::vector<double> entry, escape;
    for (int i = 0; i < runs; ++i) {
      HostWindow window;
      if (busy != nullptr) StartBusy(window, *busy, 60 * 1000);
      BYTE hostRecord[kHostRecordSize] = {};
      OpenResultRecord result;
      std::wstring argument = L"\"" + w.folder + L"\" stamp hang";
      HANDLE handle = host.api().open(argument.c_str(), hostRecord, &result);
      // Pressed anywhere in the silence after the entry.
      double pressedAt = 0;
      std::thread press([&] {
        Sleep(300 + 37 * i % 200);
        pressedAt = Seconds();
        PressEscape();
      });
      GetAsyncKeyState(VK_ESCAPE);  // an earlier press is no part of this run
      FindRecord record;
      int r = host.api().findFirst(handle, nullptr, &record);
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      if (r == 1) {
        long long written = _wtoi64(record.name + 10);  // stamp.txt:COUNTER
        entry.push_back(1000.0 * static_cast<double>(now.QuadPart - written) /
                        static_cast<double>(frequency.QuadPart));
        while (host.api().findNext(handle, &record) == 1) {
        }
        escape.push_back(1000.0 * (Seconds() - pressedAt));
      }
      press.join();
      window.StopWork();
      host.api().close(handle);
    }
    std::printf(
        "%-36s entry after its line %6.1f ms, Escape to the end %6.1f ms (medians of %zu)\n",
        busy == nullptr  ? "quiet host:"
        : busy == &timer ? "a 10 ms timer, 15 ms handler:"
                         : "a host posting itself work:",
        Median(entry), Median(escape), entry.size());
  }
  Cleanup(w);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::printf(
        "usage: sarvik-bench throughput LINES [PER_FILE] | pace LINES BURST GAP_MS | "
        "pumping LINES [DLL] | "
        "memory LINES | latency RUNS | hosts LINES PAIRS | control RUNS | slow LINES GAP_MS | "
        "names LINES\n");
    return 2;
  }
  std::wstring what = argv[1];
  int count = _wtoi(argv[2]);
  if (what == L"throughput") return Throughput(count, argc > 3 ? _wtoi(argv[3]) : 1);
  if (what == L"pace" && argc > 4) return Pace(count, _wtoi(argv[3]), _wtoi(argv[4]));
  if (what == L"pumping") return Pumping(count, argc > 3 ? argv[3] : nullptr);
  if (what == L"memory") return Memory(count);
  if (what == L"latency") return Latency(count);
  if (what == L"hosts" && argc > 3) return Hosts(count, _wtoi(argv[3]));
  if (what == L"control") return Control(count);
  if (what == L"slow" && argc > 3)
    return Slow(count, _wtoi(argv[3]), argc > 4 ? _wtoi(argv[4]) : 0);
  if (what == L"names") return Names(count);
  return 2;
}
