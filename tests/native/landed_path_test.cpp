#include "search/landed_path.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "common/file_line.h"

namespace {

// Where the entry name's file part (up to its first colon) lands below the directory, written;
// "" when the directory holds no name or the path does not fit.
std::wstring Written(const wchar_t* directory, const wchar_t* name) {
  LandedPath base, landed;
  wchar_t path[kRealPathCapacity];
  size_t filePart = FirstColon(name, wcslen(name));
  if (!Land(directory, wcslen(directory), base) || !LandName(base, name, filePart, landed) ||
      !WritePath(landed, path, kRealPathCapacity))
    return L"";
  return path;
}

TEST(LandedPath, IsTheDirectoryABackslashAndTheNameUpToItsFirstColon) {
  struct Row {
    const wchar_t* directory;
    const wchar_t* name;
    const wchar_t* path;
  } rows[] = {
      {L"C:\\work\\src", L"main.c:42", L"C:\\work\\src\\main.c"},
      {L"C:\\", L"a.c:1", L"C:\\a.c"},
      {L"C:\\w", L"D:\\x.c:12", L"D:\\x.c"},  // absolute: alone
      {L"C:\\w", L"\\\\srv\\s\\x.c:3", L"\\\\srv\\s\\x.c"},
      {L"C:\\w", L"D:x.c:1", L"C:\\w\\D"},  // a drive without a separator is no absolute path
      {L"C:\\w\\", L"a//b.c:1", L"C:\\w\\a\\b.c"},
      // A "." part names the folder it stands in; ".." takes back the part before it.
      {L"C:\\w", L".\\a.c:1", L"C:\\w\\a.c"},
      {L"C:\\w", L"sub/./././b.c:2", L"C:\\w\\sub\\b.c"},
      {L"C:\\w", L"C:\\w\\.\\a.c:3", L"C:\\w\\a.c"},
      {L"C:\\w", L"..\\a.c:4", L"C:\\a.c"},
      {L"C:\\w", L"..\\..\\..\\a.c:4", L"C:\\a.c"},  // never above the drive
      {L"C:\\w", L".hidden\\a.:5", L"C:\\w\\.hidden\\a."},
      {L"C:\\w", L"a.\\.b\\...:6", L"C:\\w\\a.\\.b\\..."},
      {L"\\\\srv\\share", L"..\\..\\a.c:1", L"\\\\srv\\share\\a.c"},  // nor above the share
      // A relative directory keeps the ".." it cannot take back.
      {L"work", L"..\\..\\a.c:1", L"..\\a.c"},
      {L".", L"a.c:1", L"a.c"},
      // A server alone is no folder, nor the device form without a name.
      {L"\\\\srv", L"a.c:1", L""},
      {L"\\\\", L"\\a.c:1", L""},
      {L"\\\\.", L"a.c:1", L""},
      {L"\\\\.\\", L"a.c:1", L""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Written(row.directory, row.name), row.path) << row.directory << " " << row.name;
  LandedPath landed;
  ASSERT_TRUE(Land(L"C:\\w\\a.c", 8, landed));
  wchar_t path[8];
  wmemset(path, L'#', 8);
  EXPECT_FALSE(WritePath(landed, path, 8));  // does not fit: empty, not cut
  EXPECT_EQ(path[0], 0);
}

// A name that begins with one separator (as grep prints for "grep -rn word \\work\\src") stands on
// the directory's drive or share; two separators begin a share of its own.
TEST(LandedPath, RootRelativeNameStandsOnTheDirectorysDriveOrShare) {
  struct Row {
    const wchar_t* directory;
    const wchar_t* name;
    const wchar_t* path;
  } rows[] = {
      {L"C:\\work", L"\\src\\a.c:12", L"C:\\src\\a.c"},
      {L"d:/work", L"/src/a.c:12", L"d:\\src\\a.c"},
      {L"C:", L"\\a.c:1", L"C:\\a.c"},
      {L"\\\\srv\\share\\work", L"\\src\\a.c:3", L"\\\\srv\\share\\src\\a.c"},
      {L"//srv//share", L"/a.c:3", L"\\\\srv\\share\\a.c"},
      {L"\\\\?\\C:\\work", L"\\src\\a.c:1", L"\\\\?\\C:\\src\\a.c"},
      {L"\\\\?\\UNC\\srv\\share\\w", L"/src/a.c:1", L"\\\\?\\UNC\\srv\\share\\src\\a.c"},
      {L"C:\\work", L"\\\\srv\\s\\a.c:1", L"\\\\srv\\s\\a.c"},  // a share of its own
      {L"C:\\work", L"//srv/s/a.c:1", L"\\\\srv\\s\\a.c"},
      {L"work", L"\\src\\a.c:1", L"work\\src\\a.c"},  // no drive, no share: below it
      // A directory from the root stands on the current drive: so does the name.
      {L"\\work\\src", L"\\work\\src\\a.c:1", L"\\work\\src\\a.c"},
      {L"/w", L"/a.c:1", L"\\a.c"},
      // The device form names a drive or a share as the long form does.
      {L"\\\\.\\C:\\work", L"\\src\\a.c:1", L"\\\\.\\C:\\src\\a.c"},
      {L"\\\\.\\UNC\\srv\\share\\w", L"\\a.c:1", L"\\\\.\\UNC\\srv\\share\\a.c"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Written(row.directory, row.name), row.path) << row.directory << " " << row.name;
}

// Under a directory in the long form, which takes every character literally, the names a search
// prints (".\x", "..\x", "sub/x") are resolved as a plain path's would be.
TEST(LandedPath, UnderALongFormDirectoryOrdinaryNamesAreResolved) {
  struct Row {
    const wchar_t* name;
    const wchar_t* path;
  } rows[] = {
      {L".\\x.txt:1", L"\\\\?\\C:\\w\\sub\\x.txt"},
      {L"..\\y.txt:2", L"\\\\?\\C:\\w\\y.txt"},
      {L"deeper/z.txt:3", L"\\\\?\\C:\\w\\sub\\deeper\\z.txt"},
      {L"a\\\\b.txt:4", L"\\\\?\\C:\\w\\sub\\a\\b.txt"},
  };
  for (const Row& row : rows) EXPECT_EQ(Written(L"\\\\?\\C:\\w\\sub", row.name), row.path);
}

// Past the system's limit a path is asked for in its long form, which takes every character
// literally: what the system would resolve in a plain path is resolved first.
TEST(LandedPath, LongFormResolvesDotsAndSeparatorsBelowItsRoot) {
  const std::wstring tail = L"\\" + std::wstring(260, L't');
  struct Row {
    const wchar_t* path;
    const wchar_t* longForm;
  } rows[] = {
      {L"C:\\work\\.\\src\\a.c", L"\\\\?\\C:\\work\\src\\a.c"},
      {L"C:\\work\\\\.\\x\\..\\a.c", L"\\\\?\\C:\\work\\a.c"},
      {L"d:/w/sub/../../a.c", L"\\\\?\\d:\\a.c"},
      {L"\\\\srv\\share\\.\\d\\..\\a.c", L"\\\\?\\UNC\\srv\\share\\a.c"},
      {L"\\\\?\\C:\\w\\.\\sub/../a.c", L"\\\\?\\C:\\w\\a.c"},
      {L"\\\\?\\UNC\\srv\\share\\..\\d//a.c", L"\\\\?\\UNC\\srv\\share\\d\\a.c"},
      {L"\\\\?\\Volume{1}\\.\\a.c", L"\\\\?\\Volume{1}\\a.c"},
      // The device form on a drive or a share: its long form, not a share named ".".
      {L"\\\\.\\C:\\w\\.\\a.c", L"\\\\?\\C:\\w\\a.c"},
      {L"\\\\.\\UNC\\srv\\share\\x\\..\\a.c", L"\\\\?\\UNC\\srv\\share\\a.c"},
  };
  for (const Row& row : rows) {
    std::wstring path = row.path + tail;
    LandedPath landed;
    wchar_t out[kRealPathCapacity];
    ASSERT_TRUE(Land(path.c_str(), path.size(), landed)) << row.path;
    ASSERT_TRUE(WriteLookUpPath(landed, out, kRealPathCapacity)) << row.path;
    EXPECT_EQ(out, row.longForm + tail) << row.path;
  }
  // Within the limit, a plain path is asked for as written; a long one stays long.
  LandedPath landed;
  wchar_t out[kRealPathCapacity];
  ASSERT_TRUE(Land(L"C:/w//a.c", 9, landed));
  ASSERT_TRUE(WriteLookUpPath(landed, out, kRealPathCapacity));
  EXPECT_STREQ(out, L"C:\\w\\a.c");
  ASSERT_TRUE(Land(L"\\\\?\\C:\\w\\a.c", 12, landed));
  ASSERT_TRUE(WriteLookUpPath(landed, out, kRealPathCapacity));
  EXPECT_STREQ(out, L"\\\\?\\C:\\w\\a.c");
}

TEST(LandedPath, OnlyAnAbsolutePathHasALongForm) {
  const std::wstring tail = L"\\" + std::wstring(260, L't');
  for (const wchar_t* path : {L"work\\a.c", L".\\a.c", L"\\a.c", L"\\\\.\\PIPE\\x"}) {
    std::wstring past = path + tail;
    LandedPath landed;
    wchar_t out[kRealPathCapacity];
    wmemset(out, L'#', kRealPathCapacity);
    ASSERT_TRUE(Land(past.c_str(), past.size(), landed)) << path;
    EXPECT_FALSE(WriteLookUpPath(landed, out, kRealPathCapacity)) << path;
    EXPECT_EQ(out[0], 0) << path;
  }
}

// A real path may be up to 519 characters: beyond the system's limit only an absolute one is
// reached, through its long form.
TEST(LandedPath, PastTheLimitOnlyAnAbsolutePathIsReachable) {
  std::wstring base = L"C:\\" + std::wstring(256, L'b');  // 259 characters
  std::wstring name = std::wstring(255, L'n') + L".c:1";
  std::wstring path = Written(base.c_str(), name.c_str());
  EXPECT_EQ(path.size(), 259u + 1 + 257);
  EXPECT_TRUE(IsReachable(path.c_str()));
  EXPECT_FALSE(IsReachable(Written(base.c_str() + 3, name.c_str()).c_str()));
  EXPECT_TRUE(IsReachable(Written(base.c_str() + 10, L"a.c:1").c_str()));  // 249, "\", 3
}

}  // namespace
