/*
 * Checks the host's fixed texts against their expected words, and checks how FormatLaunchError
 * writes its line. The 8-bit messages are decoded from code page 932 and the wide texts from
 * wchar_t. Both go through Convert, a small iconv wrapper that yields UTF-8 for comparison with
 * the literals.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "host/launch_error.h"
#include "host/texts.h"

namespace {

// Converts the given byte count from encoding `from` to UTF-8 with iconv and returns the result up
// to its first zero byte. A conversion that fails, including output past 511 bytes, is reported as
// a test failure rather than thrown.
std::string Convert(const char* from, const char* text, size_t bytes) {
  iconv_t convert = iconv_open("UTF-8", from);
  EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
  std::string in(text, bytes);
  char out[512] = {};
  // iconv takes non-const pointers and advances them, so it works on a local copy of the input.
  char* source = &in[0];
  char* to = out;
  // One byte is kept back so the zeroed buffer always ends in a terminator.
  size_t inLeft = in.size(), outLeft = sizeof(out) - 1;
  EXPECT_NE(iconv(convert, &source, &inLeft, &to, &outLeft), static_cast<size_t>(-1));
  iconv_close(convert);
  return out;
}

// The texts are checked against their words typed here, through encoders that are not the
// product's: glibc's code page 932 for the 8-bit texts, its wide characters for the others.
std::string FromCp932(const char* text) {
  return Convert("CP932", text, strlen(text));
}
std::string FromWide(const wchar_t* text) {
  // iconv counts bytes, so the length is the character count times the size of wchar_t.
  return Convert("WCHAR_T", reinterpret_cast<const char*>(text), wcslen(text) * sizeof(wchar_t));
}

TEST(HostTexts, EightBitTextsAreTheirWordsInCodePage932) {
  struct Row {
    const char* text;
    const char* words;
  } rows[] = {
      {kQuoteDirectoryMessage, "ERROR : 第 1 引数の path は「\"」で囲んでください。"},
      {kInterruptedMessage, "処理を中断しました"},
      {kConfigEntryMessage, "ERROR: sarvik.ini の以下の内容の箇所を確認してください。"},
      {kNoEntryMessage, "検索コマンドの出力に「ファイル名:行番号:」で始まる行はありませんでした。"},
      {kMoreLinesBefore, "（ほか "},
      {kMoreLinesAfter, " 行）"},
      {kDirectoryMissingMessage, "ERROR : 次のフォルダーがないか、開けないため、検索しません。"},
      {kDirectoryTooLongMessage,
       "ERROR : 第 1 引数の「\"」で囲んだ path が長すぎます (259 文字まで)。"},
      {kPassedOverBefore,
       "「ファイル名:行番号」が 259 文字を超えるか行の先頭 512 バイトに収まらないため、"
       "一覧に入れなかった一致が "},
      {kPassedOverAfter, " 件あります。"},
      {kRefusedServerMessage,
       "ERROR : 次の項目は、検索したフォルダーにもコマンドラインにもないサーバーを指すため"
       "使いません。"},
      {kRefusedDeviceMessage, "ERROR : 次の項目は、デバイスか長い形式の path を指すため使いません。"},
      {kRefusedClimbMessage,
       "ERROR : 次の項目は、存在しないフォルダーから「..」で上に出るため使いません。"},
      {kRefusedOutsideMessage,
       "ERROR : 次の項目は、検索したフォルダーと検索語が指す場所の外を指すため使いません。"},
      {kProfileTwoWordsMessage, "ERROR : プロファイル名は空白を含まない 1 語で書いてください。"},
      {kProfileTouchesQuoteMessage,
       "ERROR : プロファイル名と「\"」で囲んだフォルダーの間に空白を入れてください。"},
      {kProfileTooLongMessage, "ERROR : プロファイル名は 63 文字までです。"},
      {kProfileMissingMessage, "ERROR : 次のプロファイル (sarvik.ini のセクション) がありません。"},
      {kProfileEmptyMessage, "ERROR : 次のプロファイルにはキーがありません。"},
      {kProfileNoCommandMessage, "ERROR : 次のプロファイルの GrepCommand が空です。"},
      {kRefusedCharacterMessage,
       "ERROR : 次の項目は、Windows のファイル名に使えない文字を含むため使いません。"},
  };
  for (const Row& row : rows) EXPECT_EQ(FromCp932(row.text), row.words);
  // Checks the raw byte length as well, which does not depend on the decoder.
  EXPECT_EQ(strlen(kQuoteDirectoryMessage), 50u);
}

TEST(HostTexts, WideTextsAreTheirWords) {
  EXPECT_EQ(FromWide(kListingHeader), "---------- grep 実行 ----------");
  EXPECT_EQ(FromWide(kListingTitle), "grep 結果");
  EXPECT_EQ(FromWide(kListingRoot), "/");
  EXPECT_EQ(FromWide(kProfileLine), "プロファイル: ");
}

TEST(LaunchError, CodeIsSignedDecimalAndLongTextsAreCut) {
  wchar_t line[kLaunchErrorCapacity];
  // The code is printed as a signed 32-bit value: 0x80070002 is 2147942402, and 2147942402 −
  // 4294967296 = −2147024894.
  FormatLaunchError(line, L"Redirect", static_cast<int32_t>(0x80070002u), L"x");
  EXPECT_STREQ(line, L"ERROR: API = Redirect.  error code = -2147024894.  message = x.");
  std::wstring huge(5000, L'y');
  FormatLaunchError(line, L"Redirect", 2, huge.c_str());
  // A 5000-character message is cut to fill the buffer, leaving one slot for the terminator.
  EXPECT_EQ(std::wcslen(line), kLaunchErrorCapacity - 1);
}

}  // namespace
