// Starting the search as a hidden child with its output (standard output and error) on one pipe
// and its input on another, in a job of its own so that stopping it stops every process it
// started, and inheriting its three pipe ends only. The handle operations are reached through
// LaunchPlatform so the clean-up of every failed step can be checked without Windows.
#pragma once

struct LaunchPlatform {
  void* user;
  bool (*createPipe)(void* user, void** readEnd, void** writeEnd);  // both ends inheritable
  bool (*duplicate)(void* user, void* handle, bool inheritable, void** copy);
  void (*close)(void* user, void* handle);
  // A job that ends every process in it when its handle is closed. False where none can be made.
  bool (*createJob)(void* user, void** job);
  // What tells the start to pass on these handles and no other. False where the system cannot.
  bool (*listHandles)(void* user, void* const (&handles)[3], void** list);
  void (*freeList)(void* user, void* list);
  // Starts the command line hidden and suspended in `directory` (null: the host's current
  // directory) with the three standard handles, passing on those of `list` only (every
  // inheritable handle without one); may modify commandLine.
  bool (*start)(void* user, wchar_t* commandLine, const wchar_t* directory, void* input,
                void* output, void* error, void* list, void** process, void** thread);
  bool (*assign)(void* user, void* job, void* process);
  // Lets the suspended child run; where it cannot, the child is ended and false returned.
  bool (*resume)(void* user, void* process, void* thread);
  // True when the start just failed in a way that the same start may not fail again (the
  // system's own internal error): asked while the failure's error code is still current.
  bool (*refusedForNow)(void* user);
  // While the failure's error code is still current; the command line as it was tried.
  void (*reportStartFailure)(void* user, const wchar_t* commandLine);
};

// The handles of a search that runs, the parent's own.
struct StartedSearch {
  void* process;
  void* outputRead;  // the read end of the child's output (standard output and error)
  void* inputWrite;  // the write end of its standard input
  void* job;         // null where there is none
};

// True when the search runs, in `directory` (where the names it prints are read; null: the host's
// current directory): `started` then holds its handles. False when it failed: `started` is as it
// was and nothing made here stays open. A start refused for now is tried once more, with
// everything the first try made closed, before any failure is reported.
bool StartSearchProcess(wchar_t* commandLine, const wchar_t* directory, StartedSearch& started,
                        const LaunchPlatform& platform);
