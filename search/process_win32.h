// The real pipes, job and process calls that start and end the search.
#pragma once

#include <cstdint>

#include "search/launch.h"

const LaunchPlatform& Win32Launch();

// Ends a search that may still run: the job where there is one (every process in it, exit code
// 0), else the process.
void EndSearch(void* process, void* job);

// The exit code of a search whose output has ended: it may take a moment more to end. False when
// it is still running after that moment.
bool ExitCodeOf(void* process, uint32_t& code);

// Ends the search's job (whatever it started goes with it), then closes the input write end, the
// output read end, the process and the job, in that order, each only when set, and clears them.
void CloseSearchHandles(void** inputWrite, void** outputRead, void** process, void** job);
