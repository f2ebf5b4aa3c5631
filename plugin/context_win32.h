// The SearchContext's own memory, which the host holds as its handle. (Win32)
#pragma once

#include "plugin/context.h"
#include "search/process_win32.h"

// Ends the search and closes its handles, each only when set, and clears them.
inline void CloseSearchHandles(SearchContext& context) {
  CloseSearchHandles(&context.inputWrite, &context.outputRead, &context.process, &context.job);
}

// Closes the search's handles and frees the context: the handle is invalid from then on.
void ReleaseContext(SearchContext* context);
