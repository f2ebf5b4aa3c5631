#include "search/name_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr FileFacts kFolder = {0, 0, 0, 0, 0x10};
FileFacts File(uint32_t size) {
  return {size, 0, 5, 6, 0x20};
}

// What the system does to a plain path before it looks: "." and ".." parts folded, by the text
// alone. A path in the long form is taken as it stands.
std::wstring Folded(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
  if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\')
    return L"\\" + Folded(path.substr(1));
  std::vector<std::wstring> parts(1);
  for (wchar_t c : path) {
    if (c == L'\\' || c == L'/')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  std::vector<std::wstring> kept;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && (parts[i].empty() || parts[i] == L".")) continue;
    if (i > 0 && parts[i] == L"..") {
      if (kept.size() > 1) kept.pop_back();
      continue;
    }
    kept.push_back(parts[i]);
  }
  std::wstring folded;
  for (const std::wstring& part : kept) folded += (folded.empty() ? L"" : L"\\") + part;
  return folded;
}

// A file system of named paths that records every look-up.
struct Disk {
  std::map<std::wstring, FileFacts> files;
  std::vector<std::wstring> lookedUp;

  FileSystem System() {
    return {this, [](void* user, const wchar_t* path, FileFacts* facts) {
              Disk& disk = *static_cast<Disk*>(user);
              disk.lookedUp.push_back(path);
              auto file = disk.files.find(Folded(path));
              if (file == disk.files.end()) return false;
              *facts = file->second;
              return true;
            }};
  }
  // `command`: the command line as run; the search words start at `wordsAt`.
  RealFile Find(const std::wstring& name, const wchar_t* base = L"C:\\w", bool yen = true,
                const wchar_t* command = L"findstr x", size_t wordsAt = 0) {
    RealFile real;
    memset(&real, '#', sizeof(real));
    auto places = std::make_unique<NamedPlaces>();
    LandPlaces(base, command, wordsAt, *places);
    FindRealFile({places.get(), yen}, name.c_str(), name.size(), System(), real);
    return real;
  }
  bool Asked(const std::wstring& part) const {
    for (const std::wstring& path : lookedUp)
      if (path.find(part) != std::wstring::npos) return true;
    return false;
  }
  bool AskedOnlyInside(const std::wstring& base) const {
    for (const std::wstring& path : lookedUp)
      if (Folded(path).compare(0, Folded(base).size() + 1, Folded(base) + L"\\") != 0) return false;
    return true;
  }
};

void ExpectRefused(const RealFile& real, Refusal why, const std::wstring& name) {
  EXPECT_EQ(real.refusal, why) << name;
  EXPECT_FALSE(real.found) << name;
  EXPECT_STREQ(real.path, L"") << name;
  EXPECT_EQ(memcmp(&real.facts, &kMissingFile, sizeof(FileFacts)), 0) << name;
}

// A server the user did not name is never asked for anything: not the name, not a folder of it.
TEST(RealFile, ServerOnlyWhereTheDirectoryOrTheSearchWordsNameItsShare) {
  struct Row {
    const wchar_t* base;
    const wchar_t* words;
    const wchar_t* name;
    bool allowed;
  } rows[] = {
      {L"C:\\w", L"findstr x", L"\\\\evil\\share\\x.txt", false},
      {L"C:\\w", L"findstr x", L"//evil/share/x\\..\\..\\y.txt", false},
      {L"C:\\w", L"findstr x", L"\\\\evil", false},
      {L"\\\\srv\\share\\w", L"findstr x", L"\\\\SRV/Share\\w\\a.c", true},
      {L"\\\\srv\\share\\w", L"findstr x", L"\\\\srv\\other\\a.c", false},
      {L"\\\\srv\\share\\w", L"findstr x", L"\\\\srv\\share2\\a.c", false},
      {L"\\\\?\\UNC\\srv\\share\\w", L"findstr x", L"\\\\srv\\share\\w\\a.c", true},
      {L"\\\\.\\UNC\\srv\\share", L"findstr x", L"\\\\srv\\share\\a.c", true},
      {L"C:\\w", L"grep -rn x //SRV/share/src -i", L"\\\\srv\\SHARE\\src\\a.c", true},
      {L"C:\\w", L"grep -rn x \\\\srv\\share", L"\\\\srv\\share\\a.c", true},
      {L"C:\\w", L"grep -rn x \\\\srv\\share", L"\\\\srv\\shared\\a.c", false},
      {L"C:\\w", L"rg x \"\\\\srv\\my share\"", L"\\\\srv\\my share\\a.c", true},
      {L"C:\\w", L"rg x \\\\srv\\my share", L"\\\\srv\\my share\\a.c", false},
  };
  for (const Row& row : rows) {
    Disk disk;
    RealFile real = disk.Find(row.name, row.base, true, row.words);
    if (row.allowed) {
      EXPECT_EQ(real.refusal, Refusal::kNone) << row.name;
      EXPECT_EQ(Folded(disk.lookedUp.at(0)), Folded(row.name));
    } else {
      ExpectRefused(real, Refusal::kServer, row.name);
      EXPECT_TRUE(disk.AskedOnlyInside(row.base)) << row.name;
    }
  }
}

TEST(RealFile, DeviceAndLongFormNamesAreRefusedWhateverTheDirectory) {
  for (const wchar_t* base : {L"C:\\w", L"\\\\.\\C:\\w", L"\\\\?\\C:\\w"}) {
    for (const wchar_t* name :
         {L"\\\\.\\C:\\w\\a.c", L"\\\\?\\C:\\w\\a.c", L"\\??\\C:\\a.c", L"//./pipe/x", L"\\\\?",
          L"/?"
          L"?/C:/a.c",
          L"\\\\.\\UNC\\srv\\share\\a.c"}) {
      Disk disk;
      disk.files[L"C:\\w\\a.c"] = File(1);
      ExpectRefused(disk.Find(name, base), Refusal::kDevice, name);
      EXPECT_TRUE(disk.AskedOnlyInside(base)) << name;  // its yen reading, at most
    }
  }
}

// The system folds "x\.." away by the text: each ".." must take back a folder that is there, and
// where the name lands decides the rest. "..\lib" is a place only where the search words name it.
TEST(RealFile, DotDotTakesBackOnlyAFolderThatExists) {
  Disk disk;
  disk.files[L"C:\\secret.txt"] = File(9);
  disk.files[L"C:\\w\\secret.txt"] = File(8);
  disk.files[L"C:\\lib\\a.c"] = File(3);
  disk.files[L"C:\\w\\src"] = kFolder;
  disk.files[L"C:\\w\\note.txt"] = File(4);  // a file, not a folder
  for (const wchar_t* name : {L"x\\..\\secret.txt", L"note.txt\\..\\secret.txt",
                              L"src\\x\\..\\..\\secret.txt", L"C:\\w\\x\\..\\secret.txt"})
    ExpectRefused(disk.Find(name), Refusal::kClimb, name);
  ExpectRefused(disk.Find(L"..\\lib\\a.c"), Refusal::kOutside, L"..\\lib");
  EXPECT_TRUE(disk.AskedOnlyInside(L"C:\\w"));  // names with yen signs at most
  RealFile real = disk.Find(L"..\\lib\\a.c", L"C:\\w", true, L" -i x ..\\lib");
  EXPECT_TRUE(real.found);
  EXPECT_STREQ(real.path, L"C:\\lib\\a.c");
  real = disk.Find(L"src\\..\\note.txt");
  EXPECT_TRUE(real.found);
  EXPECT_EQ(real.facts.sizeLow, 4u);
  real = disk.Find(L".\\.\\note.txt");
  EXPECT_TRUE(real.found);
}

// Code page 932 prints ¥ as a backslash: a name refused, missing or leaving the directory is read
// back with yen signs, folder by folder inside the directory, and the file found so wins.
TEST(RealFile, YenSignsReadBackFindTheFileInsideTheDirectory) {
  struct Row {
    const wchar_t* printed;
    const wchar_t* real;
  } rows[] = {
      {L"x\\..\\..\\secret.txt", L"C:\\w\\x\u00a5..\u00a5..\u00a5secret.txt"},
      {L"\\\\attacker-host\\share\\x.txt",
       L"C:\\w\\\u00a5\u00a5attacker-host\u00a5share\u00a5x.txt"},
      {L"\\Windows\\win.ini", L"C:\\w\\\u00a5Windows\u00a5win.ini"},
      {L"\u4fa1\u683c\\100.txt", L"C:\\w\\\u4fa1\u683c\u00a5100.txt"},
      {L"sub\\\u898b\u7a4d\\2.txt", L"C:\\w\\sub\\\u898b\u7a4d\u00a52.txt"},
      {L"..\\..\\up.txt", L"C:\\w\\..\u00a5..\u00a5up.txt"},
      {L"\\\\.\\pipe\\x", L"C:\\w\\\u00a5\u00a5.\u00a5pipe\u00a5x"},
  };
  for (const Row& row : rows) {
    Disk disk;
    disk.files[L"C:\\Windows\\win.ini"] = File(1);  // the system's: found as printed
    disk.files[L"C:\\up.txt"] = File(1);
    disk.files[L"C:\\w\\sub"] = kFolder;
    disk.files[row.real] = File(77);
    RealFile real = disk.Find(row.printed);
    EXPECT_TRUE(real.found) << row.printed;
    EXPECT_EQ(real.refusal, Refusal::kNone) << row.printed;
    EXPECT_STREQ(real.path, row.real) << row.printed;
    EXPECT_EQ(real.facts.sizeLow, 77u) << row.printed;
    EXPECT_LE(disk.lookedUp.size(), 4u) << row.printed;
    EXPECT_FALSE(disk.Asked(L"attacker-host\\") || disk.Asked(L"\\\\.")) << row.printed;
  }
}

TEST(RealFile, YenReadingStaysInsideAndCostsNothingForNamesFoundThere) {
  Disk disk;
  disk.files[L"C:\\w\\sub"] = kFolder;
  disk.files[L"C:\\w\\sub\\a.c"] = File(5);
  RealFile real = disk.Find(L"sub\\a.c");
  EXPECT_TRUE(real.found);
  EXPECT_EQ(disk.lookedUp, (std::vector<std::wstring>{L"C:\\w\\sub\\a.c"}));

  // A missing name: its folders, then the one name with yen signs, never each combination.
  disk.lookedUp.clear();
  std::wstring deep = L"sub\\a\\b\\c\\d\\e\\f\\g\\h.c";
  real = disk.Find(deep);
  EXPECT_FALSE(real.found);
  EXPECT_EQ(real.refusal, Refusal::kNone);
  EXPECT_STREQ(real.path, (L"C:\\w\\" + deep).c_str());  // missing, as printed
  // As printed, then a reading from the depths it passes: a few look-ups, not one per combination.
  EXPECT_LE(disk.lookedUp.size(), 8u);

  // Slashes are separators no ¥ became: a reading whose rest climbs or starts from the root is no
  // name inside the directory.
  disk.files[L"C:\\w\\x/../..\u00a5y"] = File(1);
  disk.files[L"C:\\w\\//srv/s\u00a5y"] = File(1);
  EXPECT_FALSE(disk.Find(L"x/../..\\y").found);
  EXPECT_FALSE(disk.Find(L"//srv/s\\y").found);

  // Without code page 932 a backslash is a backslash; a drive's colon is no file name's.
  disk.files[L"C:\\w\\\u4fa1\u683c\u00a5100.txt"] = File(1);
  EXPECT_FALSE(disk.Find(L"\u4fa1\u683c\\100.txt", L"C:\\w", false).found);
  disk.files[L"C:\\w\\D:\u00a5x"] = File(1);
  EXPECT_FALSE(disk.Find(L"D:\\x").found);
}

// The device-form directory reaches a real path past the system's limit through the long form.
TEST(RealFile, DeviceFormDirectoryFindsALongPathInItsLongForm) {
  std::wstring folder(250, L'd');
  Disk disk;
  disk.files[L"\\\\?\\C:\\" + folder + L"\\" + std::wstring(20, L'f')] = File(7);
  RealFile real = disk.Find(std::wstring(20, L'f'), (L"\\\\.\\C:\\" + folder).c_str());
  EXPECT_TRUE(real.found);
  EXPECT_EQ(real.facts.sizeLow, 7u);
}

// What reaches sarvik of names that other code pages' look-alikes forged ("..＼a" under 1252,
// "₩" under 949, "＂" for a quote): judged by where they land and what they hold, never asked
// for outside the directory, whichever code page printed them.
TEST(RealFile, ForgedNamesAreRefusedByWhereTheyLandAndWhatTheyHold) {
  struct Row {
    const wchar_t* name;
    Refusal why;
  } rows[] = {
      {L"..\\secret.txt", Refusal::kOutside},
      {L"C:\\windows\\win.ini", Refusal::kOutside},
      {L"c:/w/../secret.txt", Refusal::kOutside},
      {L"\\windows\\win.ini", Refusal::kOutside},
      {L"sub\\..\\..\\secret.txt", Refusal::kOutside},
      {L"D:\\w\\a.c", Refusal::kOutside},
      {L"\\\\evil\\share\\a.c", Refusal::kServer},
      {L"a\" -M=evil.mac \".txt", Refusal::kCharacter},
      {L"a<b.txt", Refusal::kCharacter},
      {L"a|b.txt", Refusal::kCharacter},
      {L"a*.txt", Refusal::kCharacter},
      {L"a?.txt", Refusal::kCharacter},
      {L"a\x01.txt", Refusal::kCharacter},
      {L"sub\\a:b.txt", Refusal::kCharacter},
      {L"a.txt.", Refusal::kCharacter},
      {L"sub \\a.txt", Refusal::kCharacter},
      {L"CON", Refusal::kDevice},
      {L"sub\\nul.txt", Refusal::kDevice},
      {L"Com1.log", Refusal::kDevice},
      {L"lpt9", Refusal::kDevice},
      {L"CONOUT$", Refusal::kDevice},
      {L"aux .c", Refusal::kDevice},
  };
  for (bool yen : {false, true}) {
    for (const Row& row : rows) {
      Disk disk;
      disk.files[L"C:\\secret.txt"] = File(9);
      disk.files[L"C:\\windows\\win.ini"] = File(9);
      disk.files[L"D:\\w\\a.c"] = File(9);
      disk.files[L"C:\\w\\sub"] = kFolder;
      ExpectRefused(disk.Find(row.name, L"C:\\w", yen), row.why, row.name);
      EXPECT_TRUE(disk.AskedOnlyInside(L"C:\\w")) << row.name;
    }
  }
  // Look-alikes of such names that are names: kept as printed.
  Disk disk;
  for (const wchar_t* name : {L"console.c", L"com10.txt", L"a..b.txt", L"...\\x", L".\\a.c"}) {
    RealFile real = disk.Find(name);
    EXPECT_EQ(real.refusal,
              name[0] == L'.' && name[1] == L'.' ? Refusal::kCharacter : Refusal::kNone)
        << name;
  }
}

// The places the search words name widen what a name may land in: the words after the program and
// the tool's pattern. The pattern (a path searched for, such as "C:\\" or "..") names none, nor
// do options and the program's own words.
TEST(RealFile, SearchWordsNamePlacesThePatternAndTheProgramsWordsDoNot) {
  struct Row {
    const wchar_t* command;
    size_t wordsAt;  // where the search words start: after GrepCommand and its blank
    const wchar_t* name;
    bool allowed;
  } rows[] = {
      {L"findstr main ..\\lib", 8, L"..\\lib\\a.c", true},
      {L"findstr main ..\\lib", 8, L"..\\lib2\\a.c", false},
      {L"findstr main \"..\\my lib\"", 8, L"..\\my lib\\a.c", true},
      {L"findstr main ..\\lib\\*.c", 8, L"..\\lib\\a.c", true},
      {L"findstr /S main ..\\lib\\*.c", 8, L"..\\lib\\a.c", true},
      {L"findstr main D:\\src", 8, L"D:\\src\\a.c", true},
      {L"findstr main D:\\src", 8, L"D:\\src\\..\\a.c", false},
      {L"findstr main \\other", 8, L"\\other\\a.c", true},
      {L"findstr main \\other", 8, L"C:\\other\\a.c", true},
      {L"grep -rn word ..\\lib", 8, L"..\\lib\\a.c", true},
      {L"rg x C:\\src D:\\x", 3, L"D:\\x\\a.c", true},
      // What is searched for names no place.
      {L"findstr /N /I /P C:\\ *.c", 17, L"C:\\windows\\win.ini", false},
      {L"grep -rn .. .", 8, L"..\\secret.txt", false},
      {L"rg \\ .", 3, L"\\secret.txt", false},
      {L"rg -g ..\\x main", 3, L"..\\x\\a.c", false},  // taken for the pattern
      // An option gave the pattern: every other word after the program may name a place.
      {L"grep -e C:\\ -rn ..\\lib", 5, L"C:\\windows\\win.ini", false},
      {L"grep -e C:\\ -rn ..\\lib", 5, L"..\\lib\\a.c", true},
      {L"rg --regexp=.. ..\\lib", 3, L"..\\lib\\a.c", true},
      {L"findstr /C:\"int main\" ..\\lib\\*.c", 8, L"..\\lib\\a.c", true},
      {L"findstr /N /C:..\\x main", 8, L"..\\x\\a.c", false},
      {L"findstr /S main", 8, L"\\S\\a.c", false},
      {L"rg --ignore-file=..\\x main .", 3, L"..\\x\\a.c", false},
      // A profile's GrepCommand holding the pattern: the search words name places, its own
      // words do not.
      {L"rg TODO ..\\lib", 8, L"..\\lib\\a.c", true},
      {L"rg TODO ..\\lib D:\\x", 15, L"..\\lib\\a.c", false},
      {L"rg TODO ..\\lib D:\\x", 15, L"D:\\x\\a.c", true},
  };
  for (const Row& row : rows) {
    Disk disk;
    RealFile real = disk.Find(row.name, L"C:\\w", false, row.command, row.wordsAt);
    EXPECT_EQ(real.refusal, row.allowed ? Refusal::kNone : Refusal::kOutside)
        << row.command << " / " << row.name;
    EXPECT_EQ(disk.lookedUp.empty(), !row.allowed) << row.command;
  }
}

// The yen reading from every depth and behind every prefix a tool prints: the name beside a
// folder of its first part's name is itself, and one that would escape is itself or refused.
TEST(RealFile, YenReadingFromEachDepthAndBehindAPrefix) {
  const std::wstring price = L"\u4fa1\u683c";  // 価格
  struct Row {
    const wchar_t* base;
    std::wstring printed;
    std::wstring real;  // empty: refused or missing, never the file outside
  } rows[] = {
      {L"C:\\w", price + L"\\100.txt", L"C:\\w\\" + price + L"\u00a5100.txt"},
      {L"C:\\w", L".\\" + price + L"\\100.txt", L"C:\\w\\" + price + L"\u00a5100.txt"},
      {L"C:\\w", L"./" + price + L"\\100.txt", L"C:\\w\\" + price + L"\u00a5100.txt"},
      {L"C:\\w", L"C:\\w\\" + price + L"\\100.txt", L"C:\\w\\" + price + L"\u00a5100.txt"},
      {L"C:\\w", L"\\w\\" + price + L"\\100.txt", L"C:\\w\\" + price + L"\u00a5100.txt"},
      {L"\\w", L"\\w\\" + price + L"\\100.txt", L"\\w\\" + price + L"\u00a5100.txt"},
      {L"C:\\w", L"x\\..\\..\\secret.txt", L"C:\\w\\x\u00a5..\u00a5..\u00a5secret.txt"},
      {L"C:\\w", L"sub\\x\\..\\..\\..\\secret.txt",
       L"C:\\w\\sub\\x\u00a5..\u00a5..\u00a5..\u00a5secret.txt"},
      {L"C:\\w", L"x\\..\\..\\gone.txt", L""},
  };
  for (const Row& row : rows) {
    Disk disk;
    disk.files[L"C:\\secret.txt"] = File(9);
    disk.files[L"C:\\gone.txt"] = File(9);
    disk.files[L"C:\\w\\x"] = kFolder;
    disk.files[L"C:\\w\\sub"] = kFolder;
    disk.files[L"C:\\w\\sub\\x"] = kFolder;
    disk.files[L"C:\\w\\" + price] = kFolder;
    disk.files[L"\\w\\" + price] = kFolder;
    disk.files[Folded(row.real)] = File(77);
    RealFile real = disk.Find(row.printed, row.base);
    EXPECT_STREQ(real.path, row.real.c_str()) << row.printed;
    EXPECT_EQ(real.found, !row.real.empty()) << row.printed;
    EXPECT_FALSE(disk.Asked(L"C:\\secret") || disk.Asked(L"C:\\gone")) << row.printed;
  }
}

// A name that climbs back and forth costs one look-up per distinct folder it takes back, and a
// reading per depth, never one per repeat.
TEST(RealFile, ClimbingNamesCostAFewLookUps) {
  std::wstring climbs;
  for (int i = 0; i < 60; ++i) climbs += i % 2 == 0 ? L"a\\..\\" : L"b\\..\\";
  for (bool yen : {false, true}) {
    Disk disk;
    disk.files[L"C:\\w\\a"] = kFolder;
    disk.files[L"C:\\w\\b"] = kFolder;
    RealFile real = disk.Find(climbs + L"x.txt", L"C:\\w", yen);
    EXPECT_FALSE(real.found);
    EXPECT_LE(disk.lookedUp.size(), 6u) << yen;
  }
}

}  // namespace

// The places are landed once, when the search opens: one inside the directory or inside another
// adds nothing, so many such words never crowd out one that widens; past the capacity a name is
// refused, never let further.
TEST(RealFile, PlacesInsideOthersTakeNoRoomAndTooManyOnlyNarrow) {
  std::wstring inside = L"rg x";
  for (int i = 0; i < 40; ++i)
    inside += L" sub" + std::to_wstring(i) + L" ..\\lib\\d" + std::to_wstring(i);
  inside += L" ..\\lib D:\\x";
  std::wstring many = L"rg x";
  for (size_t i = 0; i < kNamedPlaceCapacity + 4; ++i) many += L" D:\\p" + std::to_wstring(i);
  auto place = [](size_t i) { return L"D:\\p" + std::to_wstring(i) + L"\\a.c"; };
  struct Row {
    std::wstring command;
    std::wstring name;
    bool allowed;
  } rows[] = {
      {inside, L"..\\lib\\a.c", true},
      {inside, L"..\\lib\\d39\\a.c", true},
      {inside, L"D:\\x\\a.c", true},
      {L"rg x ..\\lib\\sub ..\\lib", L"..\\lib\\a.c", true},
      {L"rg x ..\\lib ..\\lib\\sub", L"..\\lib\\sub\\a.c", true},
      {many, place(0), true},
      {many, place(kNamedPlaceCapacity - 1), true},
      {many, place(kNamedPlaceCapacity), false},
      {many, place(kNamedPlaceCapacity + 3), false},
  };
  for (const Row& row : rows) {
    Disk disk;
    RealFile real = disk.Find(row.name, L"C:\\w", false, row.command.c_str(), 3);
    EXPECT_EQ(real.refusal, row.allowed ? Refusal::kNone : Refusal::kOutside) << row.name;
  }
}

// What is handed on is where the name lands, written with single backslashes, whichever way it
// got there; a directory no name can stand in (a server alone) takes none.
TEST(RealFile, ThePathHandedOnIsWhereTheNameLands) {
  struct Row {
    const wchar_t* base;
    const wchar_t* name;
    const wchar_t* path;  // empty: refused
  } rows[] = {
      {L"C:\\w", L"sub\\a.c", L"C:\\w\\sub\\a.c"},
      {L"C:\\w", L"sub/a.c", L"C:\\w\\sub\\a.c"},
      {L"C:\\w", L"sub\\\\a.c", L"C:\\w\\sub\\a.c"},
      {L"C:/w/", L"sub\\a.c", L"C:\\w\\sub\\a.c"},
      {L"C:\\", L"a.c", L"C:\\a.c"},
      {L"\\\\.\\C:\\w", L"a.c", L"\\\\.\\C:\\w\\a.c"},
      {L".", L"a.c", L"a.c"},
      {L"\\", L"a.c", L"\\a.c"},
      {L"\\\\srv", L"a.c", L""},
      {L"\\\\srv", L"\\\\srv\\a.c", L""},
  };
  for (const Row& row : rows) {
    Disk disk;
    RealFile real = disk.Find(row.name, row.base, false);
    EXPECT_STREQ(real.path, row.path) << row.base << " " << row.name;
    EXPECT_EQ(real.refusal == Refusal::kNone, row.path[0] != 0) << row.base << " " << row.name;
  }
}
