/*
 * Tests the settings helpers: forming the settings file's path from the module's directory,
 * cutting a module path down to its directory, reading the message-output switch and the code
 * page, and looking a key up through a profile. The profile test hands ReadSetting an in-memory
 * map of sections through a SettingsFile callback, so no file is read; the lookup falls from the
 * profile to [Config] to the default.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(ConfigPath, IsTheModuleDirectoryAndAFixedName) {
  wchar_t path[kPathCapacity];
  // The directory already ends in its separator, and the fixed name is appended directly after it.
  ASSERT_TRUE(FormConfigPath(L"D:\\tools\\fm\\plugins\\", path, kPathCapacity));
  EXPECT_STREQ(path, L"D:\\tools\\fm\\plugins\\sarvik.ini");
}

TEST(ConfigPath, TooLongOrUnknownDirectoryLeavesNoPath) {
  wchar_t path[kPathCapacity];
  std::wstring fits(249, L'd');  // 249 + 10 = 259 characters
  EXPECT_TRUE(FormConfigPath(fits.c_str(), path, kPathCapacity));
  std::wstring tooLong(250, L'd');
  EXPECT_FALSE(FormConfigPath(tooLong.c_str(), path, kPathCapacity));
  EXPECT_EQ(path[0], 0);  // no cut path that might name another file
  EXPECT_FALSE(FormConfigPath(L"", path, kPathCapacity));
  EXPECT_EQ(path[0], 0);
}

TEST(ConfigValues, MessageOutputIsOnlyAFirstCharacterOne) {
  EXPECT_TRUE(IsSwitchOn(L"1"));
  EXPECT_TRUE(IsSwitchOn(L"1x"));
  // Only the first character decides, so a leading blank in " 1" turns the switch off.
  for (const wchar_t* off : {L"0", L"", L" 1", L"yes", L"true", L"on"})
    EXPECT_FALSE(IsSwitchOn(off)) << off;
}

TEST(ModuleDirectory, KeepsDriveAndDirectoryWithTheTrailingSeparator) {
  wchar_t directory[kPathCapacity];
  DirectoryOfPath(L"D:\\tools\\fm\\plugins\\sarvik.dll", directory);
  EXPECT_STREQ(directory, L"D:\\tools\\fm\\plugins\\");
  // A drive-relative path keeps only its drive; a bare file name leaves the directory empty.
  DirectoryOfPath(L"C:sarvik.dll", directory);
  EXPECT_STREQ(directory, L"C:");
  DirectoryOfPath(L"\\\\server\\share\\x.dll", directory);
  EXPECT_STREQ(directory, L"\\\\server\\share\\");
  DirectoryOfPath(L"sarvik.dll", directory);
  EXPECT_STREQ(directory, L"");
}

TEST(ConfigValues, CodePageIsANumberThatNamesOne) {
  struct Row {
    const wchar_t* value;
    uint32_t codePage;
  } rows[] = {{L"932", 932}, {L"65001", 65001}, {L"1252", 1252}, {L"0932", 932},
              {L"", 0},      {L"utf-8", 0},     {L"65001x", 0},  {L" 932", 0},
              {L"65536", 0}, {L"123456", 0},    {L"0", 0},       {L"1", 0},
              {L"3", 0},     {L"42", 0},        {L"-932", 0},    {L"4", 4}};
  // Leading zeros are read ("0932" gives 932), but a leading blank, a sign, trailing letters or a
  // value above 65535 gives 0.
  for (const Row& row : rows) EXPECT_EQ(ParseCodePage(row.value), row.codePage) << row.value;
}

// A profile's key takes the place of [Config]'s, an empty one too; a key it lacks comes from
// [Config], then from the default.
TEST(ConfigProfiles, AProfilesKeysComeFirstThenConfigsThenTheDefaults) {
  using Sections = std::map<std::wstring, std::map<std::wstring, std::wstring>>;
  // [rg] sets Command to an empty value, to show that an empty key in a profile still takes the
  // place of [Config]'s.
  Sections file = {{L"Config", {{L"GrepCommand", L"findstr /N"}, {L"Command", L"&EDIT %s"}}},
                   {L"rg", {{L"GrepCommand", L"rg --vimgrep"}, {L"Command", L""}}}};
  // Returns false when either the section or the key is absent, and that is what sends ReadSetting
  // on to the next source. It copies at most capacity - 1 characters and always ends them with a
  // terminator.
  SettingsFile settings = {&file, [](void* user, const wchar_t* section, const wchar_t* key,
                                     wchar_t* value, size_t capacity) {
                             const Sections& sections = *static_cast<const Sections*>(user);
                             auto found = sections.find(section);
                             if (found == sections.end()) return false;
                             auto entry = found->second.find(key);
                             if (entry == found->second.end()) return false;
                             wcsncpy(value, entry->second.c_str(), capacity - 1);
                             value[capacity - 1] = 0;
                             return true;
                           }};
  struct Row {
    const wchar_t* profile;
    const wchar_t* key;
    const wchar_t* value;
  } rows[] = {
      {L"rg", L"GrepCommand", L"rg --vimgrep"}, {L"rg", L"Command", L""},
      {L"rg", L"ShiftCommand", L"default"},     {L"", L"GrepCommand", L"findstr /N"},
      {nullptr, L"Command", L"&EDIT %s"},       {L"grep", L"GrepCommand", L"findstr /N"},
  };
  // A null or empty profile reads [Config] directly. The absent section "grep" falls through to
  // [Config]. ShiftCommand, found in neither section, yields the default.
  for (const Row& row : rows) {
    wchar_t value[32];
    ReadSetting(settings, row.profile, row.key, L"default", value, std::size(value));
    EXPECT_STREQ(value, row.value) << (row.profile ? row.profile : L"-") << L" " << row.key;
  }
}

}  // namespace
