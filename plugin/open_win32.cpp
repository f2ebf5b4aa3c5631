// Opening and closing a search: the entry points that make and release a SearchContext.
#include <windows.h>

#include <cstring>
#include <iterator>

#include "common/fixed_text.h"
#include "config/config.h"
#include "host/bridge.h"
#include "host/texts.h"
#include "plugin/api.h"
#include "plugin/context_win32.h"
#include "plugin/open.h"
#include "search/landed_path.h"
#include "search/process_win32.h"

namespace {

// Says what is wrong with the profile: the message, then "[name] path".
void ReportProfile(const char* message, const SearchContext& context) {
  wchar_t line[kProfileCapacity + 3 + kPathCapacity];
  FieldWriter writer = StartField(line);
  PutChar(writer, L'[');
  PutText(writer, context.profile);
  PutText(writer, L"] ");
  PutText(writer, context.configPath[0] != 0 ? context.configPath : kConfigFileName);
  HostPrintAnsi(message);
  HostPrint(line);
}

// Whether the settings file holds the profile, with keys; says which and where when not.
bool ProfileUsable(const SearchContext& context) {
  switch (FindProfile(context.configPath, context.profile)) {
    case ProfileState::kFound:
      return true;
    case ProfileState::kMissing:
      ReportProfile(kProfileMissingMessage, context);
      return false;
    case ProfileState::kEmpty:
      ReportProfile(kProfileEmptyMessage, context);
      return false;
  }
  return false;
}

// Whether the quoted directory is a folder, which the search can run in.
bool IsFolder(const NamedPlaces& places) {
  wchar_t path[kRealPathCapacity];
  if (!places.directoryLanded || !WriteLookUpPath(places.directory, path, std::size(path)))
    return false;
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Reads the settings and the argument into a fresh context; false, with the reason in the message
// area, when the search cannot open.
bool Opened(SearchContext& context, const wchar_t* argument, OpenResultRecord& result) {
  FormConfigPath(g_moduleDirectory, context.configPath, std::size(context.configPath));
  const wchar_t* rest = argument;
  const wchar_t* profile = context.profile;
  const char* notAName = nullptr;
  switch (SplitProfile(argument, context.profile, rest)) {
    case ProfileWord::kTwoWords:
      notAName = kProfileTwoWordsMessage;
      break;
    case ProfileWord::kTouchesQuote:
      notAName = kProfileTouchesQuoteMessage;
      break;
    case ProfileWord::kTooLong:
      notAName = kProfileTooLongMessage;
      break;
    case ProfileWord::kNamed:
      if (!ProfileUsable(context)) return false;
      break;
    case ProfileWord::kNone:
      break;
  }
  if (notAName != nullptr) {
    HostPrintAnsi(notAName);
    return false;
  }

  context.messageOutput = ReadSwitch(kMessageOutputKey, context.configPath, profile) ? 1 : 0;
  context.entryText = ReadSwitch(kEntryTextKey, context.configPath, profile) ? 1 : 0;
  context.columnNumbers = ReadSwitch(kColumnNumbersKey, context.configPath, profile) ? 1 : 0;
  context.compilerLog = ReadSwitch(kCompilerLogKey, context.configPath, profile) ? 1 : 0;

  wchar_t grepCommand[kGrepCommandCapacity];
  ReadKey(kGrepCommandKey, kGrepCommandDefault, grepCommand, context.configPath, profile);
  // A profile's search runs what the profile names: an empty command would run the first word.
  if (profile[0] != 0 && grepCommand[0] == 0) {
    ReportProfile(kProfileNoCommandMessage, context);
    return false;
  }

  // Never another code page than the one asked for: an unusable value fails the open.
  wchar_t codePage[kCodePageCapacity];
  static_assert(std::size(kCodePageKey) + std::size(codePage) <= kReportedSettingCapacity);
  ReadKey(kCodePageKey, kCodePageDefault, codePage, context.configPath, profile);
  uint32_t codePageNumber = ParseCodePage(codePage);
  if (codePageNumber == 0 || !DescribeCodePage(codePageNumber, context.encoding)) {
    ReportSetting(kCodePageKey, codePage);
    return false;
  }

  switch (PrepareSearch(rest, grepCommand, context, result)) {
    case OpenOutcome::kOpened:
      if (IsFolder(context.places)) return true;
      // The search would run elsewhere, and its names be read against a folder that is not there.
      HostPrintAnsi(kDirectoryMissingMessage);
      HostPrint(context.baseDirectory);
      return false;
    case OpenOutcome::kNoSearchArguments:
      HostPrintAnsi(kQuoteDirectoryMessage);
      return false;
    case OpenOutcome::kDirectoryTooLong:
      HostPrintAnsi(kDirectoryTooLongMessage);
      return false;
    case OpenOutcome::kCommandLineTooLong:
      return false;
  }
  return false;
}

// A context until the host holds it: freed on every way out of the open but the one that hands
// it over.
class OwnedContext {
 public:
  OwnedContext()
      : context_(static_cast<SearchContext*>(
            GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(SearchContext)))) {}
  ~OwnedContext() {
    if (context_ != nullptr) GlobalFree(context_);
  }
  OwnedContext(const OwnedContext&) = delete;
  OwnedContext& operator=(const OwnedContext&) = delete;
  SearchContext* Get() const { return context_; }
  SearchContext* Release() {
    SearchContext* context = context_;
    context_ = nullptr;
    return context;
  }

 private:
  SearchContext* context_;
};

}  // namespace

extern "C" HANDLE WINAPI ApiOpen(const wchar_t* argument, const void* hostRecord,
                                 OpenResultRecord* result) {
  if (argument == nullptr || hostRecord == nullptr || result == nullptr) return nullptr;
  // From the global heap, not this module's runtime: the address is the host's handle, and
  // nothing of ours but ApiClose may free it.
  OwnedContext context;
  if (context.Get() == nullptr) return nullptr;
  memcpy(context.Get()->hostRecord, hostRecord, kHostRecordSize);
  return Opened(*context.Get(), argument, *result) ? context.Release() : nullptr;
}

void ReleaseContext(SearchContext* context) {
  CloseSearchHandles(*context);
  GlobalFree(context);
}

extern "C" int WINAPI ApiClose(HANDLE handle) {
  if (handle == nullptr) return 0;
  auto* context = static_cast<SearchContext*>(handle);
  if (context->call.listing != 0) {
    // Called from a message that the listing's wait dispatched: the listing ends, and the context
    // goes when its call returns. Its search would run on with its pipes still open.
    context->call.closing = 1;
    EndSearch(context->process, context->job);
    // The listing call's code is still on the stack: a host that unloads its plugins once it has
    // closed them must not unmap it. The module stays loaded for the life of the process.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<const wchar_t*>(&ApiClose), &self);
    return 1;
  }
  ReleaseContext(context);
  return 1;
}
