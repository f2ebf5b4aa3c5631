// The configuration file beside the module: where it is and what its values mean. Reading a key
// is the one Win32 call (ReadKey); everything else here is portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_page.h"
#include "common/records.h"

inline constexpr wchar_t kConfigFileName[] = L"sarvik.ini";
inline constexpr wchar_t kConfigSection[] = L"Config";
// A profile: a section whose keys take the place of [Config]'s for a search that names it. Its
// name has 63 characters at most.
constexpr size_t kProfileCapacity = 64;

// Switches, each "0" (off) by default and read with a capacity of 2.
inline constexpr wchar_t kMessageOutputKey[] = L"MessageOutput";
// 1: each entry's name goes on with a colon, a blank and the text of its line.
inline constexpr wchar_t kEntryTextKey[] = L"EntryText";
// 1: the search prints a column after the line number, and each entry's name keeps it.
inline constexpr wchar_t kColumnNumbersKey[] = L"ColumnNumbers";
// 1: the output is a compiler's log (GCC, Clang, MSVC), and each entry's column is as the compiler
// counted it, in the unit CompilerColumn names ("utf16" by default).
inline constexpr wchar_t kCompilerLogKey[] = L"CompilerLog";
inline constexpr wchar_t kCompilerColumnKey[] = L"CompilerColumn";
inline constexpr wchar_t kSwitchOffDefault[] = L"0";
constexpr size_t kSwitchCapacity = 2;

inline constexpr wchar_t kGrepCommandKey[] = L"GrepCommand";
inline constexpr wchar_t kGrepCommandDefault[] = L"findstr /N /I /P";
constexpr size_t kGrepCommandCapacity = 8192;

inline constexpr wchar_t kCommandKey[] = L"Command";
inline constexpr wchar_t kShiftCommandKey[] = L"ShiftCommand";
inline constexpr wchar_t kEntryTemplateDefault[] = L"&EDIT %s";
// How each template's %c counts: "utf16" (the listed column) by default, or "characters", "tabs"
// or "display" for an editor that counts otherwise.
inline constexpr wchar_t kCommandColumnKey[] = L"CommandColumn";
inline constexpr wchar_t kShiftCommandColumnKey[] = L"ShiftCommandColumn";
constexpr size_t kColumnUnitCapacity = 32;
// The code page of the search program's output.
inline constexpr wchar_t kCodePageKey[] = L"CodePage";
inline constexpr wchar_t kCodePageDefault[] = L"932";
constexpr size_t kCodePageCapacity = 16;

// A host command around one path: the path limit (260) and 32 characters for the command.
constexpr size_t kEntryTemplateCapacity = 292;

// Drive and directory of the module's own file, with its trailing backslash, recorded when the
// module is attached; empty when unknown. It is kept only to find sarvik.ini beside the module.
extern wchar_t g_moduleDirectory[kPathCapacity];

// Records g_moduleDirectory from the module's own file name. (Win32)
void RecordModuleDirectory(void* module);

// The directory part of a file path, ending with its last separator ("\\" or "/") or a drive's
// colon: _wsplitpath's drive and directory, which the portable build has no standard function
// for. Empty when there is none or it does not fit.
void DirectoryOfPath(const wchar_t* path, wchar_t (&directory)[kPathCapacity]);

// Forms "<moduleDirectory>sarvik.ini" in a field of `capacity` characters. When the directory is
// empty (unknown) or the path does not fit, the field is left empty and false is returned: an
// empty path reads no file at all, so the defaults apply.
bool FormConfigPath(const wchar_t* moduleDirectory, wchar_t* path, size_t capacity);

// A switch (MessageOutput, EntryText, ColumnNumbers) is on when the value's first character is
// "1", whatever follows.
bool IsSwitchOn(const wchar_t* value);

// The code page that a CodePage value names: one to five decimal digits and nothing else, 1 to
// 65535, not one of the system's aliases for another code page (0 to 3, 42). 0 for anything else.
uint32_t ParseCodePage(const wchar_t* value);

// How output in the code page is read: code page 932 and UTF-8 as sarvik knows them, any other
// by what the system tells of it. False for one that is not installed, or whose characters may
// take more than two bytes (other than UTF-8) or depend on state. (Win32)
bool DescribeCodePage(uint32_t codePage, OutputEncoding& encoding);

// The settings file as reading a key needs it: one key of one section, false where the section
// or the key is not there (a key written empty is there, and empty).
struct SettingsFile {
  void* user;
  bool (*read)(void* user, const wchar_t* section, const wchar_t* key, wchar_t* value,
               size_t capacity);
};

// A key as a search that names `profile` reads it (empty or null: none): the profile's section
// where it holds the key, else [Config], else `fallback`. Values longer than capacity - 1 are cut.
void ReadSetting(const SettingsFile& file, const wchar_t* profile, const wchar_t* key,
                 const wchar_t* fallback, wchar_t* value, size_t capacity);

// What the settings file holds of a profile.
enum class ProfileState { kFound, kMissing, kEmpty };

// Whether the file at `path` has the profile's section (matched without case, as the system's
// reader matches it), and whether it holds a key. (Win32)
ProfileState FindProfile(const wchar_t* path, const wchar_t* profile);

// Reads one key as ReadSetting does from the file at `path`; an empty path yields the default.
// (Win32)
void ReadKey(const wchar_t* key, const wchar_t* fallback, wchar_t* value, size_t capacity,
             const wchar_t* path, const wchar_t* profile);

// Reads a switch: true when it is on (IsSwitchOn). (Win32)
bool ReadSwitch(const wchar_t* key, const wchar_t* path, const wchar_t* profile);

template <size_t N>
void ReadKey(const wchar_t* key, const wchar_t* fallback, wchar_t (&value)[N], const wchar_t* path,
             const wchar_t* profile) {
  ReadKey(key, fallback, value, N, path, profile);
}
