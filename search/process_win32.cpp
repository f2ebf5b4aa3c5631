/*
 * Resolves the program to start, then starts it, hidden and suspended, with the search's pipe ends
 * as its standard handles, optionally inheriting only the handles in a list. Start passes the
 * found full path as the application name, or none when the word is left as typed, and retries
 * without the list where the system rejects it. The process runs no code until Resume, so the
 * caller can put it into the kill-on-close job with Assign first. EndSearch, ExitCodeOf and
 * CloseSearchHandles end the search, collect its exit code and release its handles.
 */
#include "search/process_win32.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "common/fixed_text.h"
#include "host/bridge.h"
#include "search/program.h"

namespace {

void Close(void*, void* handle) {
  CloseHandle(handle);
}

bool CreateInheritablePipe(void*, void** readEnd, void** writeEnd) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &inheritable, 0)) return false;
  *readEnd = r;
  *writeEnd = w;
  return true;
}

bool Duplicate(void*, void* handle, bool inheritable, void** copy) {
  HANDLE self = GetCurrentProcess();
  HANDLE result = nullptr;
  if (!DuplicateHandle(self, handle, self, &result, 0, inheritable ? TRUE : FALSE,
                       DUPLICATE_SAME_ACCESS))
    return false;
  *copy = result;
  return true;
}

// With KILL_ON_JOB_CLOSE, closing the job's last handle ends every process still in it, so
// CloseSearchHandles' final close ends the search even when TerminateJobObject failed.
bool CreateKillingJob(void*, void** job) {
  HANDLE made = CreateJobObjectW(nullptr, nullptr);  // not inheritable
  if (made == nullptr) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
    CloseHandle(made);
    return false;
  }
  *job = made;
  return true;
}

bool ListHandles(void*, void* const (&handles)[3], void** list) {
  SIZE_T size = 0;
  // Called with no list, this only reports the size that one attribute needs; it fails by design,
  // so its result is not checked.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  // Freed by FreeList, with the handles' array it points to kept beside it.
  auto* block = static_cast<BYTE*>(malloc(sizeof(handles) + size));
  if (block == nullptr) return false;
  memcpy(block, handles, sizeof(handles));
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(block + sizeof(handles));
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
    free(block);
    return false;
  }
  // The attribute keeps a pointer to the handles at the block's front, not a copy, so they must
  // stay where they are until FreeList.
  if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, block,
                                 sizeof(handles), nullptr, nullptr)) {
    // The list was initialized, so it is deleted before its memory is freed.
    DeleteProcThreadAttributeList(attributes);
    free(block);
    return false;
  }
  *list = block;
  return true;
}

// The list starts after the three handles, the same offset as sizeof(handles) in ListHandles; the
// two must agree.
LPPROC_THREAD_ATTRIBUTE_LIST Attributes(void* list) {
  return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(static_cast<BYTE*>(list) +
                                                        3 * sizeof(HANDLE));
}

void FreeList(void*, void* list) {
  DeleteProcThreadAttributeList(Attributes(list));
  free(list);
}

bool IsFile(void*, const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The first word's program, looked up in the host's folder, the system's, the Windows folder and
// the PATH, never in the current directory.
ProgramLookup LookUpProgram(const wchar_t* commandLine, const wchar_t* directory,
                            wchar_t (&program)[kPathCapacity]) {
  wchar_t host[kPathCapacity], system[kPathCapacity], windows[kPathCapacity];
  DWORD n = GetModuleFileNameW(nullptr, host, kPathCapacity);
  // A failed or truncated module path leaves the host folder empty, which IsFullyQualified then
  // rejects.
  if (n == 0 || n >= kPathCapacity) n = 0;
  host[n] = 0;
  wchar_t* slash = wcsrchr(host, L'\\');
  // Cutting after the last backslash keeps it, so host is the executable's folder with a trailing
  // separator.
  if (slash != nullptr) slash[1] = 0;
  n = GetSystemDirectoryW(system, kPathCapacity);
  if (n == 0 || n >= kPathCapacity) system[0] = 0;
  n = GetWindowsDirectoryW(windows, kPathCapacity);
  if (n == 0 || n >= kPathCapacity) windows[0] = 0;
  // With no PATH the size is 0 and the zeroed one-character buffer stays an empty string.
  DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  auto* path = static_cast<wchar_t*>(calloc(size + 1, sizeof(wchar_t)));
  // Out of memory is reported as not found, so Start fails with ERROR_FILE_NOT_FOUND.
  if (path == nullptr) return ProgramLookup::kMissing;
  // A PATH that grew between the two calls returns the larger size needed; the text is then
  // dropped rather than read half-written.
  if (GetEnvironmentVariableW(L"PATH", path, size + 1) > size) path[0] = 0;
  const ProgramPlaces places = {
      .user = nullptr,
      .hostFolder = host,
      .systemFolder = system,
      .windowsFolder = windows,
      .path = path,
      .searchedFolder = directory,
      .isFile = IsFile,
  };
  ProgramLookup lookup = FindProgram(commandLine, places, program);
  free(path);
  return lookup;
}

bool Start(void*, wchar_t* commandLine, const wchar_t* directory, void* input, void* output,
           void* error, void* list, void** process, void** thread) {
  // An empty directory is treated as none, both for the lookup and for CreateProcessW, where null
  // gives the child the host's current directory.
  if (directory != nullptr && directory[0] == 0) directory = nullptr;
  wchar_t program[kPathCapacity];
  ProgramLookup lookup = LookUpProgram(commandLine, directory, program);
  if (lookup == ProgramLookup::kMissing) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // as the system says of a program it cannot find
    return false;
  }
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = error;
  // kAsTyped leaves the system to parse the command line; kFound names the exact file, so the
  // system never looks in the current directory.
  const wchar_t* application = lookup == ProgramLookup::kFound ? program : nullptr;
  DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_CONSOLE | CREATE_SUSPENDED;
  PROCESS_INFORMATION started = {};
  bool ok = false;
  // EXTENDED_STARTUPINFO_PRESENT with cb set to the extended size makes the system read the
  // attribute list, so only the listed handles are inherited.
  if (list != nullptr) {
    startup.lpAttributeList = Attributes(list);
    ok = CreateProcessW(application, commandLine, nullptr, nullptr, TRUE,
                        flags | EXTENDED_STARTUPINFO_PRESENT, nullptr, directory,
                        &startup.StartupInfo, &started);
  }
  // A system that refuses the list starts the search with every inheritable handle.
  if (!ok && (list == nullptr || GetLastError() == ERROR_INVALID_PARAMETER)) {
    // Back to the plain structure's size and no list, to match the flags without
    // EXTENDED_STARTUPINFO_PRESENT; any other failure with a list is returned as it is.
    startup.StartupInfo.cb = sizeof(STARTUPINFOW);
    startup.lpAttributeList = nullptr;
    ok = CreateProcessW(application, commandLine, nullptr, nullptr, TRUE, flags, nullptr, directory,
                        &startup.StartupInfo, &started);
  }
  if (!ok) return false;
  *process = started.hProcess;
  *thread = started.hThread;
  return true;
}

bool Assign(void*, void* job, void* process) {
  return AssignProcessToJobObject(job, process) != FALSE;
}

bool Resume(void*, void* process, void* thread) {
  // ResumeThread reports failure as (DWORD)-1. The still-suspended process is then ended, and the
  // first error restored, since TerminateProcess may replace it.
  if (ResumeThread(thread) != static_cast<DWORD>(-1)) return true;
  DWORD code = GetLastError();
  TerminateProcess(process, 0);
  SetLastError(code);
  return false;
}

// Wine now and then cannot map a new process's shared data and the child exits before it has
// started: the same start made again runs.
bool RefusedForNow(void*) {
  // This reads whatever error the last call left, so it must come straight after the failed start.
  return GetLastError() == ERROR_INTERNAL_ERROR;
}

// The system's reason, then the command line that was tried, so that a typo, a program that is
// not on the PATH or a quote that the settings file took away can be seen.
void ReportStartFailure(void*, const wchar_t* commandLine) {
  ReportLaunchError();
  HostPrint(commandLine);
}

const LaunchPlatform kLaunch = {
    .user = nullptr,
    .createPipe = CreateInheritablePipe,
    .duplicate = Duplicate,
    .close = Close,
    .createJob = CreateKillingJob,
    .listHandles = ListHandles,
    .freeList = FreeList,
    .start = Start,
    .assign = Assign,
    .resume = Resume,
    .refusedForNow = RefusedForNow,
    .reportStartFailure = ReportStartFailure,
};

}  // namespace

const LaunchPlatform& Win32Launch() {
  return kLaunch;
}

void EndSearch(void* process, void* job) {
  // A job whose termination fails falls back to the single process.
  if (job != nullptr && TerminateJobObject(job, 0)) return;
  if (process != nullptr) TerminateProcess(process, 0);
}

bool ExitCodeOf(void* process, uint32_t& code) {
  constexpr DWORD kEnding = 100;  // milliseconds: a search closes its output as it ends
  DWORD exitCode = 0;
  // The wait is at most 100 ms: a search that ends 40 ms after closing its output gives its code;
  // one still running at 100 ms, a null process or a failed read gives false.
  if (process == nullptr || WaitForSingleObject(process, kEnding) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process, &exitCode))
    return false;
  code = exitCode;
  return true;
}

void CloseSearchHandles(void** inputWrite, void** outputRead, void** process, void** job) {
  // With a null process only the job is ended; a search without a job is not terminated here, only
  // its handles closed.
  EndSearch(nullptr, *job);
  for (void** handle : {inputWrite, outputRead, process, job}) {
    if (*handle != nullptr) CloseHandle(*handle);
    *handle = nullptr;
  }
}
