// The real pipe, keyboard, message queue, conversions and file system behind the reader.
#pragma once

#include "search/reader_platform.h"

// A quit request that a pump took from the calling thread's queue. Left there it would end every
// wait at once, and the waits would spin; dispatched, it would be lost and the host could not
// close after the search. It is held here until the listing's owner posts it again.
struct HeldQuit {
  bool held;
  int code;
};

// Dispatches what waits in the calling thread's queue for about `milliseconds`, holding a quit
// request in `quit`; without one it puts the request back in the queue and stops.
void PumpMessages(uint32_t milliseconds, HeldQuit* quit);

// The reader's operations on the calling thread; its pump holds no quit request. They take no
// user pointer: a caller may set one for operations of its own.
const ReaderPlatform& Win32Reader();
