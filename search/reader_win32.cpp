#include "search/reader_win32.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "host/bridge.h"
#include "search/process_win32.h"

namespace {

bool Peek(void*, void* pipe, uint32_t* available) {
  DWORD bytes = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr)) return false;
  *available = bytes;
  return true;
}

bool Read(void*, void* pipe, char* into, uint32_t capacity, uint32_t* got) {
  DWORD bytes = 0;
  if (!ReadFile(pipe, into, capacity, &bytes, nullptr)) return false;
  *got = bytes;
  return true;
}

void Close(void*, void* handle) {
  CloseHandle(handle);
}

uint8_t EscapeState(void*) {
  SHORT state = GetAsyncKeyState(VK_ESCAPE);
  return ((state & 0x8000) != 0 ? kEscapeDown : 0) | ((state & 1) != 0 ? kEscapePressedSince : 0);
}

int64_t Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

void PumpMessages(uint32_t milliseconds, HeldQuit* quit) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const int64_t until = Ticks() + frequency.QuadPart * milliseconds / 1000;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Dispatching a quit request would lose it, and the host could not close after the search.
      if (quit == nullptr) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      quit->held = true;
      quit->code = static_cast<int>(message.wParam);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (Ticks() >= until) return;
  }
}

namespace {

void Pump(void*, uint32_t milliseconds) {
  PumpMessages(milliseconds, nullptr);
}

// A message that comes meanwhile ends the wait: the host's window answers at once, not after it.
// No wait at all only yields the processor, to the search if it waits for one.
void Pause(void*, uint32_t milliseconds) {
  if (milliseconds == 0)
    SwitchToThread();
  else
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

// The tick count moves in steps of the timer's tick (15.6 ms by default): too coarse for the spin
// window, and for the watch interval it serves.
uint32_t Now(void*) {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  const int64_t ticks = Ticks();
  return static_cast<uint32_t>(ticks / frequency * 1000 + ticks % frequency * 1000 / frequency);
}

void Terminate(void*, void* process, void* job) {
  EndSearch(process, job);
}

// Any code page but 932, by the system's conversion; bytes that are no character stand as U+FFFD.
Decoded SystemToWide(uint32_t codePage, wchar_t* out, size_t capacity, const char* text) {
  int size = static_cast<int>(capacity);
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1, out, size) > 0)
    return Decoded::kValid;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER &&
      MultiByteToWideChar(codePage, 0, text, -1, out, size) > 0)
    return Decoded::kReplaced;
  out[0] = 0;
  return Decoded::kTooLong;
}

// A text terminated for the conversions, which read up to a terminator: a line of the output
// buffer in place, a longer one on the heap (null where there is no room).
class Terminated {
 public:
  Terminated(const char* text, size_t length)
      : heap_(length < sizeof(line_) ? nullptr : static_cast<char*>(malloc(length + 1))),
        text_(heap_ != nullptr         ? heap_
              : length < sizeof(line_) ? line_
                                       : nullptr) {
    if (text_ == nullptr) return;
    memcpy(text_, text, length);
    text_[length] = 0;
  }
  ~Terminated() { free(heap_); }
  Terminated(const Terminated&) = delete;
  Terminated& operator=(const Terminated&) = delete;
  const char* text() const { return text_; }

 private:
  char line_[kOutputBufferLength + 1];
  char* heap_;
  char* text_;
};

void Print(void*, uint32_t codePage, const char* text, size_t length) {
  Terminated line(text, length);
  if (line.text() == nullptr) return;
  if (codePage == kCp932) {
    HostPrintAnsi(line.text());
    return;
  }
  // The texts are lines of the 512-byte buffer: never more characters than that.
  wchar_t wide[kOutputBufferLength + 1];
  SystemToWide(codePage, wide, std::size(wide), line.text());
  HostPrint(wide);
}

// Code page 932 by the runtime under the Japanese locale, as sarvik's own texts are converted.
Decoded ToWide(void*, uint32_t codePage, const char* text, size_t length, wchar_t* out,
               size_t capacity, size_t* wideLength) {
  Terminated name(text, length);
  if (name.text() == nullptr) {
    out[0] = 0;
    *wideLength = 0;
    return Decoded::kTooLong;
  }
  Decoded decoded = codePage == kCp932 ? Cp932ToWide(out, capacity, name.text())
                                       : SystemToWide(codePage, out, capacity, name.text());
  *wideLength = wcslen(out);
  return decoded;
}

bool LookUp(void*, const wchar_t* path, FileFacts* facts) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  *facts = {data.nFileSizeLow, data.nFileSizeHigh, data.ftLastWriteTime.dwLowDateTime,
            data.ftLastWriteTime.dwHighDateTime, data.dwFileAttributes};
  return true;
}

const ReaderPlatform kReader = {
    .user = nullptr,
    .peek = Peek,
    .read = Read,
    .closePipe = Close,
    .escapeState = EscapeState,
    .pumpMessages = Pump,
    .sleep = Pause,
    .now = Now,
    .terminate = Terminate,
    .print = Print,
    .toWide = ToWide,
    .lookUp = LookUp,
};

}  // namespace

const ReaderPlatform& Win32Reader() {
  return kReader;
}
