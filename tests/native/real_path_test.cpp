#include "common/real_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RealPath, IsTheBaseABackslashAndTheNameUpToItsFirstColon) {
  wchar_t path[kPathCapacity];
  ASSERT_TRUE(FormRealPath(L"C:\\work\\src", L"main.c:42", path, kPathCapacity));
  EXPECT_STREQ(path, L"C:\\work\\src\\main.c");
  ASSERT_TRUE(FormRealPath(L"C:\\", L"a.c:1", path, kPathCapacity));
  EXPECT_STREQ(path, L"C:\\\\a.c");  // a drive root gives a doubled backslash, used as formed
  ASSERT_TRUE(FormRealPath(L"C:\\w", L"D:\\x.c:12", path, kPathCapacity));
  EXPECT_STREQ(path, L"D:\\x.c");  // absolute: as it stands
  ASSERT_TRUE(FormRealPath(L"C:\\w", L"\\\\srv\\s\\x.c:3", path, kPathCapacity));
  EXPECT_STREQ(path, L"\\\\srv\\s\\x.c");
  ASSERT_TRUE(FormRealPath(L"C:\\w", L"D:x.c:1", path, kPathCapacity));
  EXPECT_STREQ(path, L"C:\\w\\D");  // a drive without a separator is no absolute path
  std::wstring base(250, L'b');
  EXPECT_TRUE(FormRealPath(base.c_str(), L"12345678:1", path, kPathCapacity));  // 259
  EXPECT_FALSE(FormRealPath(base.c_str(), L"123456789:1", path, kPathCapacity));
  EXPECT_EQ(path[0], 0);
}

// A "." part names the folder it stands in: the path handed to an editor goes without it, and
// everything else stays as printed.
TEST(RealPath, DotPartsAreLeftOut) {
  struct Row {
    const wchar_t* name;
    const wchar_t* path;
  } rows[] = {
      {L".\\a.c:1", L"C:\\w\\a.c"},
      {L"./a.c:1", L"C:\\w\\a.c"},
      {L"sub\\.\\b.c:2", L"C:\\w\\sub\\b.c"},
      {L"sub/./././b.c:2", L"C:\\w\\sub/b.c"},
      {L"C:\\w\\.\\a.c:3", L"C:\\w\\a.c"},
      {L"..\\a.c:4", L"C:\\w\\..\\a.c"},
      {L".hidden\\a.:5", L"C:\\w\\.hidden\\a."},
      {L"a.\\.b:6", L"C:\\w\\a.\\.b"},
  };
  for (const Row& row : rows) {
    wchar_t path[kPathCapacity];
    ASSERT_TRUE(FormRealPath(L"C:\\w", row.name, path, kPathCapacity)) << row.name;
    EXPECT_STREQ(path, row.path) << row.name;
  }
}

// A name that begins with one separator (as grep prints for "grep -rn word \\work\\src") stands on
// the BaseDirectory's drive or share; two separators begin a share of its own.
TEST(RealPath, RootRelativeNameStandsOnTheDirectorysDriveOrShare) {
  struct Row {
    const wchar_t* base;
    const wchar_t* name;
    const wchar_t* path;
  } rows[] = {
      {L"C:\\work", L"\\src\\a.c:12", L"C:\\src\\a.c"},
      {L"d:/work", L"/src/a.c:12", L"d:/src/a.c"},
      {L"C:", L"\\a.c:1", L"C:\\a.c"},
      {L"\\\\srv\\share\\work", L"\\src\\a.c:3", L"\\\\srv\\share\\src\\a.c"},
      {L"//srv/share", L"/a.c:3", L"//srv/share/a.c"},
      {L"\\\\?\\C:\\work", L"\\src\\a.c:1", L"\\\\?\\C:\\src\\a.c"},
      {L"\\\\?\\UNC\\srv\\share\\w", L"/src/a.c:1", L"\\\\?\\UNC\\srv\\share\\src\\a.c"},
      {L"C:\\work", L"\\\\srv\\s\\a.c:1", L"\\\\srv\\s\\a.c"},  // a share of its own
      {L"C:\\work", L"//srv/s/a.c:1", L"//srv/s/a.c"},
      {L"work", L"\\src\\a.c:1", L"work\\\\src\\a.c"},  // no drive, no share: joined
      {L"\\\\", L"\\a.c:1", L"\\\\\\\\a.c"},
      // A directory from the root stands on the current drive: so does the name, as printed.
      {L"\\work\\src", L"\\work\\src\\a.c:1", L"\\work\\src\\a.c"},
      {L"/w", L"/a.c:1", L"/a.c"},
      // The device form names a drive or a share as the long form does.
      {L"\\\\.\\C:\\work", L"\\src\\a.c:1", L"\\\\.\\C:\\src\\a.c"},
      {L"\\\\.\\UNC\\srv\\share\\w", L"\\a.c:1", L"\\\\.\\UNC\\srv\\share\\a.c"},
  };
  for (const Row& row : rows) {
    wchar_t path[kRealPathCapacity];
    ASSERT_TRUE(FormRealPath(row.base, row.name, path)) << row.base << " " << row.name;
    EXPECT_STREQ(path, row.path) << row.base << " " << row.name;
  }
}

// Under a BaseDirectory in the long form, which takes every character literally, the names a
// search prints (".\x", "..\x", "sub/x") are resolved as a plain path's would be.
TEST(RealPath, UnderALongFormDirectoryOrdinaryNamesAreResolved) {
  struct Row {
    const wchar_t* name;
    const wchar_t* path;
  } rows[] = {
      {L".\\x.txt:1", L"\\\\?\\C:\\w\\sub\\x.txt"},
      {L"..\\y.txt:2", L"\\\\?\\C:\\w\\y.txt"},
      {L"deeper/z.txt:3", L"\\\\?\\C:\\w\\sub\\deeper\\z.txt"},
      {L"a\\\\b.txt:4", L"\\\\?\\C:\\w\\sub\\a\\b.txt"},
  };
  for (const Row& row : rows) {
    wchar_t path[kRealPathCapacity];
    ASSERT_TRUE(FormRealPath(L"\\\\?\\C:\\w\\sub", row.name, path)) << row.name;
    EXPECT_STREQ(path, row.path) << row.name;
  }
}

// The long form takes every character literally: what the system would resolve in a plain path
// ("." and ".." parts, "/", doubled separators) is resolved first.
TEST(RealPath, LongFormResolvesDotsAndSeparatorsBelowItsRoot) {
  struct Row {
    const wchar_t* path;
    const wchar_t* longForm;
  } rows[] = {
      {L"C:\\work\\.\\src\\a.c", L"\\\\?\\C:\\work\\src\\a.c"},
      {L"C:\\work\\\\.\\x\\..\\a.c", L"\\\\?\\C:\\work\\a.c"},
      {L"d:/w/sub/../../a.c", L"\\\\?\\d:\\a.c"},
      {L"C:\\..\\..\\a.c", L"\\\\?\\C:\\a.c"},  // never above the drive
      {L"C:\\w\\..a\\.b\\...\\a.c", L"\\\\?\\C:\\w\\..a\\.b\\...\\a.c"},
      {L"\\\\srv\\share\\.\\d\\..\\a.c", L"\\\\?\\UNC\\srv\\share\\a.c"},
      {L"\\\\srv\\share\\..\\..\\a.c", L"\\\\?\\UNC\\srv\\share\\a.c"},  // nor above the share
      // Already the long form, on a drive or a share: resolved the same way below its root.
      {L"\\\\?\\C:\\w\\.\\sub/../a.c", L"\\\\?\\C:\\w\\a.c"},
      {L"\\\\?\\UNC\\srv\\share\\..\\d//a.c", L"\\\\?\\UNC\\srv\\share\\d\\a.c"},
      {L"\\\\?\\Volume{1}\\.\\a.c", L"\\\\?\\Volume{1}\\.\\a.c"},  // any other: as it stands
      // The device form on a drive or a share: its long form, not a share named ".".
      {L"\\\\.\\C:\\w\\.\\a.c", L"\\\\?\\C:\\w\\a.c"},
      {L"\\\\.\\UNC\\srv\\share\\x\\..\\a.c", L"\\\\?\\UNC\\srv\\share\\a.c"},
  };
  for (const Row& row : rows) {
    wchar_t out[kRealPathCapacity];
    wmemset(out, L'#', kRealPathCapacity);
    ASSERT_TRUE(FormLongPath(row.path, out, kRealPathCapacity)) << row.path;
    EXPECT_STREQ(out, row.longForm) << row.path;
  }
}

TEST(RealPath, OnlyAnAbsolutePathHasALongForm) {
  wchar_t out[kRealPathCapacity];
  for (const wchar_t* relative :
       {L"work\\a.c", L".\\a.c", L"C:a.c", L"\\a.c", L"", L"\\\\.\\PIPE\\x"}) {
    wmemset(out, L'#', kRealPathCapacity);
    EXPECT_FALSE(FormLongPath(relative, out, kRealPathCapacity)) << relative;
    EXPECT_EQ(out[0], 0) << relative;
  }
  std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\a.c";
  EXPECT_FALSE(FormLongPath(deep.c_str(), out, 300));  // does not fit: empty, not cut
  EXPECT_EQ(out[0], 0);
  ASSERT_TRUE(FormLongPath(deep.c_str(), out, kRealPathCapacity));
  EXPECT_EQ(std::wstring(out), L"\\\\?\\" + deep);
}

// A real path may be up to 519 characters: beyond the system's limit only an absolute one is
// reached, through its long form.
TEST(RealPath, PastTheLimitOnlyAnAbsolutePathIsReachable) {
  wchar_t path[kRealPathCapacity];
  std::wstring base = L"C:\\" + std::wstring(256, L'b');  // 259 characters
  std::wstring name = std::wstring(255, L'n') + L".c:1";
  ASSERT_TRUE(FormRealPath(base.c_str(), name.c_str(), path));
  EXPECT_EQ(std::wcslen(path), 259u + 1 + 257);
  EXPECT_TRUE(IsReachable(path));
  ASSERT_TRUE(FormRealPath(base.c_str() + 3, name.c_str(), path));
  EXPECT_FALSE(IsReachable(path));
  ASSERT_TRUE(FormRealPath(base.c_str() + 10, L"a.c:1", path));  // 249, a backslash, 3
  EXPECT_TRUE(IsReachable(path));
}

}  // namespace
