// Listing a search: each result line becomes one entry carrying its real file's size, time and
// attributes.
#include <windows.h>

#include <iterator>

#include "common/fixed_text.h"
#include "host/bridge.h"
#include "host/texts.h"
#include "plugin/api.h"
#include "plugin/context_win32.h"
#include "search/process_win32.h"
#include "search/reader.h"
#include "search/reader_win32.h"

namespace {

// Listing calls under way on the host's thread: one on each context at most, but the host may list
// another context from a message that a wait dispatched.
int g_listingCalls = 0;

// A quit request that a wait took from the host's queue, posted again when the outermost listing
// call returns, so the host sees its quit as it would have without sarvik.
HeldQuit g_quit = {false, 0};

void PostHeldQuit() {
  if (!g_quit.held) return;
  g_quit.held = false;
  PostQuitMessage(g_quit.code);
}

void PumpHoldingQuit(void*, uint32_t milliseconds) {
  PumpMessages(milliseconds, &g_quit);
}

const ReaderPlatform& Reader() {
  static const ReaderPlatform reader = [] {
    ReaderPlatform r = Win32Reader();
    r.pumpMessages = PumpHoldingQuit;
    return r;
  }();
  return reader;
}

// One listing call at a time on a context. A close that comes meanwhile, from a message that the
// wait dispatched, is carried out when the call is done with the context; a quit request that a
// wait took is given back when the outermost call is done.
class ListingCall {
 public:
  explicit ListingCall(SearchContext& context) : context_(context) {
    context_.call.listing = 1;
    ++g_listingCalls;
  }
  ~ListingCall() {
    context_.call.listing = 0;
    if (context_.call.closing != 0) ReleaseContext(&context_);
    if (--g_listingCalls == 0) PostHeldQuit();
  }
  ListingCall(const ListingCall&) = delete;
  ListingCall& operator=(const ListingCall&) = delete;

 private:
  SearchContext& context_;
};

// The host's answer for the next entry: 1 an entry, -1 no more. The end and Escape are
// acknowledged with MesOk when message output is on; a listing the host closed is not.
int NextEntry(SearchContext& context, FindRecord* record) {
  Taken taken = TakeNextLine(context.reader, SearchOf(context), record, Reader());
  switch (taken) {
    case Taken::kEntry:
      return 1;
    case Taken::kEnd:
    case Taken::kEscape:
      if (context.messageOutput != 0 && context.call.closing == 0) {
        uint32_t code = 0;
        bool ended = taken == Taken::kEnd && ExitCodeOf(context.process, code);
        ReportListing(context.reader, taken == Taken::kEscape, ended, code, Reader());
        // The host may have closed the listing from a message dispatched while it printed.
        if (context.call.closing == 0) HostAcknowledgeEnd();
      }
      return -1;
    case Taken::kClosed:
      return -1;
  }
  return -1;
}

}  // namespace

extern "C" int WINAPI ApiFindNext(HANDLE handle, FindRecord* record) {
  if (handle == nullptr) return 0;
  if (record == nullptr) return -1;
  auto* context = static_cast<SearchContext*>(handle);
  if (context->call.listing != 0) return -1;  // from a message that this listing's wait dispatched
  ListingCall call(*context);
  return NextEntry(*context, record);
}

extern "C" int WINAPI ApiFindFirst(HANDLE handle, void*, FindRecord* record) {
  if (handle == nullptr) return 0;
  auto* context = static_cast<SearchContext*>(handle);
  // From a message that this listing's wait dispatched: a new run would replace the one it reads.
  if (context->call.listing != 0) return 0;
  ListingCall call(*context);
  if (context->messageOutput != 0) {
    HostPrint(L"");
    HostPrint(kListingHeader);
    if (context->profile[0] != 0) {
      wchar_t line[std::size(kProfileLine) + kProfileCapacity + 2];
      FieldWriter writer = StartField(line);
      PutText(writer, kProfileLine);
      PutChar(writer, L'[');
      PutText(writer, context->profile);
      PutChar(writer, L']');
      HostPrint(line);
    }
    if (context->call.closing != 0) return -1;
  }
  // A new run replaces the previous one: its handles are closed (a child still running ends
  // when its pipe breaks) and its unread output is dropped.
  CloseSearchHandles(*context);
  StartListing(context->reader, SearchOf(*context), Reader());
  StartedSearch started = {};
  // In the quoted directory: the names the search prints are read against it.
  if (!StartSearchProcess(context->commandLine, context->places.directoryPath, started,
                          Win32Launch()))
    return 0;
  TakeStarted(*context, started);
  if (ReadFirstOutput(context->reader, SearchOf(*context), Reader()) != Waited::kOutput) return -1;
  if (record == nullptr) return -1;
  return NextEntry(*context, record);
}
