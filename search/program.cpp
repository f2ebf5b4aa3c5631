/*
 * Finds the file that a command line's first word names without ever trying the current directory.
 * FindProgram splits off that word, leaves an absolute path to the system, joins a relative one to
 * the searched folder, and otherwise tries the host, system and Windows folders, then each PATH
 * entry. IsIn rejects folders that are not fully qualified, builds the candidate with
 * FormCandidate and asks the caller's isFile.
 */
#include "search/program.h"

#include <cwchar>
#include <initializer_list>

#include "common/fixed_text.h"
#include "common/path.h"

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// A folder that does not depend on the current directory or drive: "C:\..." or "\\server\...".
bool IsFullyQualified(const wchar_t* folder, size_t length) {
  // Under three characters only "\\" qualifies; "C:" and "\x" do not.
  if (length < 3) return length == 2 && folder[0] == L'\\' && folder[1] == L'\\';
  return folder[0] == L'\\' ? folder[1] == L'\\' : DriveColonEnd(folder) != 0;
}

// The candidate in `folder` (its first `length` characters); false when it does not fit.
bool FormCandidate(const wchar_t* folder, size_t length, const wchar_t* word, size_t wordLength,
                   bool addExe, wchar_t (&program)[kPathCapacity]) {
  FieldWriter writer = StartField(program);
  PutText(writer, folder, length);
  // The folder is never empty here, so the index is in range: "C:\tools" and "rg" give
  // "C:\tools\rg.exe", and "C:\" gets no second backslash.
  if (program[writer.length - 1] != L'\\' && program[writer.length - 1] != L'/')
    PutChar(writer, L'\\');
  PutText(writer, word, wordLength);
  if (addExe) PutText(writer, L".exe");
  return !writer.overflow;
}

bool IsIn(const wchar_t* folder, size_t length, const wchar_t* word, size_t wordLength, bool addExe,
          const ProgramPlaces& places, wchar_t (&program)[kPathCapacity]) {
  // A PATH entry may stand in double quotes.
  if (length >= 2 && folder[0] == L'"' && folder[length - 1] == L'"') {
    // A quoted "C:\bin" of 8 characters becomes C:\bin of 6.
    ++folder;
    length -= 2;
  }
  return IsFullyQualified(folder, length) &&
         FormCandidate(folder, length, word, wordLength, addExe, program) &&
         places.isFile(places.user, program);
}

}  // namespace

ProgramLookup FindProgram(const wchar_t* commandLine, const ProgramPlaces& places,
                          wchar_t (&program)[kPathCapacity]) {
  program[0] = 0;
  const wchar_t* word = commandLine;
  size_t length = 0;
  if (word[0] == L'"') {
    ++word;
    while (word[length] != 0 && word[length] != L'"') ++length;
  } else {
    while (word[length] != 0 && !IsBlank(word[length])) ++length;
  }
  if (length == 0) return ProgramLookup::kAsTyped;
  size_t name = length;  // where the program's own name starts, after its folders
  while (name > 0 && !IsSeparator(word[name - 1])) --name;
  // Only a dot in the name counts: "rg" becomes "rg.exe", "rg.bat" and "v1.2\rg" do not both gain
  // it.
  bool addExe = wmemchr(word + name, L'.', length - name) == nullptr;
  bool drive = wmemchr(word, L':', length) != nullptr;
  if (name > 0 || drive) {
    // A relative folder is the searched folder's, not the host's current directory's.
    bool relative = !IsSeparator(word[0]) && !drive;
    const wchar_t* searched = places.searchedFolder;
    // "\x\rg" and "C:rg" are left as typed, as is a relative word with no searched folder.
    if (!relative || searched == nullptr || searched[0] == 0) return ProgramLookup::kAsTyped;
    if (FormCandidate(searched, wcslen(searched), word, length, addExe, program) &&
        places.isFile(places.user, program))
      return ProgramLookup::kFound;
    program[0] = 0;
    return ProgramLookup::kMissing;
  }

  for (const wchar_t* folder : {places.hostFolder, places.systemFolder, places.windowsFolder})
    if (IsIn(folder, wcslen(folder), word, length, addExe, places, program))
      return ProgramLookup::kFound;
  // An empty entry between ";;" has length 0 and fails IsFullyQualified.
  for (const wchar_t* entry = places.path; *entry != 0;) {
    size_t entryLength = wcscspn(entry, L";");
    if (IsIn(entry, entryLength, word, length, addExe, places, program))
      return ProgramLookup::kFound;
    entry += entryLength;
    if (*entry == L';') ++entry;
  }
  program[0] = 0;
  return ProgramLookup::kMissing;
}
