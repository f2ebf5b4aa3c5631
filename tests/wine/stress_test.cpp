// Load, faults and bad input through the test host, each bounded in time.
#include <algorithm>

#include "tests/wine/fixture.h"
#include "testkit/mixed_output.h"

namespace {

using Names = std::vector<std::wstring>;

class StressTest : public PluginTest {};

TEST_F(StressTest, TwoHundredThousandLinesComeOutWholeAndInOrder) {
  const int lines = ShortSoak() ? 20000 : 200000;
  std::vector<std::string> entries;
  WriteBytes(folder + L"output.txt", MixedOutput(lines, &entries));
  Names expected;
  for (const std::string& entry : entries) expected.push_back(Cp932ToWide(entry));
  for (bool messageOutput : {false, true}) {
    if (host) host->calls.clear();
    HANDLE handle = OpenChild(L"cat:" + folder + L"output.txt", messageOutput);
    DWORD started = GetTickCount();
    Listed listed = List(handle);
    std::printf("%d lines, message output %s: %lu ms\n", lines, messageOutput ? "on" : "off",
                GetTickCount() - started);
    EXPECT_EQ(listed.last, -1);
    ASSERT_EQ(listed.names.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(listed.names[i], expected[i]) << "entry " << i;
    if (messageOutput) {
      // The header's two lines, and how the listing went.
      Names printed = host->Printed();
      EXPECT_EQ(printed.size(), expected.size() + 3);
      EXPECT_TRUE(IsSummary(printed.back(), static_cast<unsigned>(expected.size()),
                            static_cast<unsigned>(expected.size())));
      EXPECT_EQ(host->Count(L"MesOk"), 1);
    }
    api().close(handle);
  }
}

TEST_F(StressTest, ThousandOpenListCloseCyclesLeaveNothingBehind) {
  HANDLE handle = OpenChild(L"out:a.txt:1:x\\r\\nb.txt:2:y\\r\\n", /*messageOutput=*/true);
  api().close(handle);
  // A cycle that goes wrong still closes, so that it is told apart from a leak. Wine now and then
  // refuses to start a process (CreateProcess fails with an internal error, 1359, and keeps a few
  // handles and pages of its own); the plugin then reports the failure and returns 0, as it must,
  // and the count starts afresh after it. False when the start was refused.
  auto cycle = [&] {
    HANDLE h = Open(L"\"" + folder + L"\" out:a.txt:1:x\\r\\nb.txt:2:y\\r\\n");
    Listed listed = List(h);
    std::wstring printed;
    for (const std::wstring& text : host->Printed()) printed += text + L" | ";
    bool refused = listed.last == 0;
    if (refused)
      std::printf("the child's start was refused: %s\n", ToUtf8(printed).c_str());
    else
      EXPECT_EQ(listed.names.size(), 2u)
          << "ended with " << listed.last << ", printed " << ToUtf8(printed);
    EXPECT_EQ(api().close(h), 1);
    host->calls.clear();  // the test host's own record of calls is not the plugin's
    return !refused;
  };
  for (int i = 0; i < 20; ++i) cycle();  // warm up the heap and the COM caches
  const int cycles = ShortSoak() ? 100 : 1000;
  Usage before = MeasureUsage();
  int refusals = 0, measured = 0;
  for (int left = cycles; left > 0;) {
    if (cycle()) {
      --left;
      ++measured;
      continue;
    }
    ASSERT_LT(++refusals, 3) << "the child's start was refused again and again";
    before = MeasureUsage();
    measured = 0;
    left = std::max(left, cycles / 2);  // at least half the cycles measured after the last refusal
  }
  Usage after = MeasureUsage();
  std::printf("%d cycles measured: handles %u -> %u, private bytes %lu -> %lu\n", measured,
              before.handles, after.handles, static_cast<unsigned long>(before.privateBytes),
              static_cast<unsigned long>(after.privateBytes));
  EXPECT_LE(after.handles, before.handles + kTransientHandles);
  // A leaked context alone would add 18 KB a cycle (900 KB in the fewest, 50, cycles measured), a
  // leaked pipe a handle a cycle; the margin covers the heap keeping a few more pages than it
  // started with.
  EXPECT_LT(after.privateBytes, before.privateBytes + 512 * 1024);
}

TEST_F(StressTest, ChildThatEndsWithoutOutputEndsTheListing) {
  HANDLE handle = OpenChild(L"exit:0", /*messageOutput=*/true);
  Listed listed = List(handle);
  EXPECT_TRUE(listed.names.empty());
  EXPECT_EQ(listed.last, -1);
  EXPECT_EQ(host->Count(L"MesOk"), 1);
  api().close(handle);
}

TEST_F(StressTest, TenMegabyteLineGivesOneEntryAndTheNextLine) {
  HANDLE handle = OpenChild(L"out:big.txt:1: bytes:10485760:41 out:\\r\\nnext.txt:2:x\\r\\n", true);
  Listed listed = List(handle);
  EXPECT_EQ(listed.names, (Names{L"big.txt:1", L"next.txt:2"}));
  Names printed = host->Printed();
  // The header's two lines, the big line's first 512 bytes, the next, how the listing went.
  ASSERT_EQ(printed.size(), 5u);
  EXPECT_EQ(printed[2].size(), 512u);
  EXPECT_TRUE(IsSummary(printed[4], 2, 2));
  api().close(handle);
}

TEST_F(StressTest, UnreadableGarbageOrHugeSettingsFilesNeverBreakAnOpen) {
  Load();
  std::wstring ini = folder + L"sarvik.ini";
  // Held open without sharing: the file cannot be read, so the defaults apply.
  WriteConfig({{L"GrepCommand", L"from-the-file"}});
  HANDLE locked = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  HANDLE handle = Open(L"\"d\" foo");
  EXPECT_STREQ(Context(handle).commandLine, L"findstr /N /I /P  foo");
  api().close(handle);
  CloseHandle(locked);

  std::string garbage;
  for (int i = 0; i < 100000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  WriteBytes(ini, garbage);
  handle = Open(L"\"d\" foo");
  EXPECT_EQ(std::wstring(Context(handle).commandLine).substr(0, 16), L"findstr /N /I /P");
  api().close(handle);

  std::string huge;
  for (int i = 0; i < 200000; ++i)
    huge += "key" + std::to_string(i) + "=" + std::string(80, 'v') + "\r\n";
  huge += "[Config]\r\nGrepCommand=" + std::string(9000, 'g') + "\r\nMessageOutput=1x\r\n";
  WriteBytes(ini, huge);  // 18 MB, and a value longer than its capacity
  BYTE hostRecord[kHostRecordSize] = {};
  EXPECT_EQ(api().open(L"\"d\" foo", hostRecord, &openResult), nullptr);  // 8191 + 4 is too long
  EXPECT_TRUE(host->calls.empty());
}

}  // namespace
