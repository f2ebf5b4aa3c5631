// Every record sarvik shares with the host, and the capacities of the fields every floor fills. The
// host reads these records by byte offset, so their layouts are pinned below for both Windows
// builds.
#pragma once

#include <cstddef>
#include <cstdint>

// A field's capacity is what it holds with its terminator; a length never counts the terminator.
constexpr size_t kPathCapacity = 260;        // wide characters
constexpr size_t kOutputBufferLength = 512;  // the most unread child output held, in bytes
constexpr size_t kHostRecordSize = 40;       // ApiOpen's second argument
// A real path: the BaseDirectory (259 characters), a backslash and a file part (259), with room
// for the long form's "\\?\UNC" before them. It may pass the system's 260-character limit.
constexpr size_t kRealPathCapacity = 2 * kPathCapacity + 8;

// Filled by ApiGetPluginInfo.
struct PluginInfoRecord {
  wchar_t name[64];
  wchar_t author[32];
  uint32_t version;  // one byte per component, most significant first
  uint8_t reserved[16];
};

// Third argument of ApiOpen. The host's title field may be longer; sarvik writes eight characters.
struct OpenResultRecord {
  wchar_t directory[kPathCapacity];
  wchar_t root[kPathCapacity];
  wchar_t title[8];
};

// One listed entry. Only these fields are written; the host's record may continue beyond them.
struct FindRecord {
  wchar_t name[kPathCapacity];
  uint32_t sizeLow;
  uint32_t sizeHigh;
  uint32_t writeTimeLow;  // FILETIME
  uint32_t writeTimeHigh;
  uint32_t attributes;
};

// What a listed entry tells of its real file.
struct FileFacts {
  uint32_t sizeLow;
  uint32_t sizeHigh;
  uint32_t writeTimeLow;
  uint32_t writeTimeHigh;
  uint32_t attributes;
};

// A file that is missing, unreachable or too long to name is still an entry, like an empty file.
constexpr FileFacts kMissingFile = {0, 0, 0, 0, 0x80};  // FILE_ATTRIBUTE_NORMAL

#if defined(_WIN32)
// The host's records hold no pointer: the same bytes in the 32-bit and the 64-bit build.
static_assert(sizeof(wchar_t) == 2, "the host speaks UTF-16");
static_assert(offsetof(PluginInfoRecord, name) == 0);
static_assert(offsetof(PluginInfoRecord, author) == 128);
static_assert(offsetof(PluginInfoRecord, version) == 192);
static_assert(offsetof(PluginInfoRecord, reserved) == 196);
static_assert(sizeof(PluginInfoRecord) == 212);

static_assert(offsetof(OpenResultRecord, directory) == 0);
static_assert(offsetof(OpenResultRecord, root) == 520);
static_assert(offsetof(OpenResultRecord, title) == 1040);

static_assert(offsetof(FindRecord, name) == 0);
static_assert(offsetof(FindRecord, sizeLow) == 520);
static_assert(offsetof(FindRecord, sizeHigh) == 524);
static_assert(offsetof(FindRecord, writeTimeLow) == 528);
static_assert(offsetof(FindRecord, writeTimeHigh) == 532);
static_assert(offsetof(FindRecord, attributes) == 536);
static_assert(sizeof(FindRecord) == 540);
#endif
