// Every text the user can see, exact to the byte. The 8-bit texts are code page 932 (written as
// escapes so the source encoding cannot change them); the comment above each gives it in Japanese.
#pragma once

// ERROR : 第 1 引数の path は「"」で囲んでください。
inline constexpr char kQuoteDirectoryMessage[] =
    "ERROR : \x91\xe6 1 \x88\xf8\x90\x94\x82\xcc path \x82\xcd\x81u\"\x81v\x82\xc5\x88\xcd\x82\xf1"
    "\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
    "B";

// ERROR : 第 1 引数の「"」で囲んだ path が長すぎます (259 文字まで)。 The directory does not fit
// sarvik's 259 characters: cut, it would be another folder.
inline constexpr char kDirectoryTooLongMessage[] =
    "ERROR : \x91\xe6 1 \x88\xf8\x90\x94\x82\xcc\x81u\"\x81v\x82\xc5\x88\xcd\x82\xf1\x82\xbe path "
    "\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7 (259 \x95\xb6\x8e\x9a\x82\xdc\x82\xc5)\x81"
    "B";

// ERROR : 次のフォルダーがないか、開けないため、検索しません。 The quoted directory is no folder
// the search can run in: the directory follows, and nothing opens.
inline constexpr char kDirectoryMissingMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x83t\x83H\x83\x8b\x83_\x81[\x82\xaa\x82\xc8\x82\xa2\x82\xa9\x81"
    "A\x8aJ\x82\xaf\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x81"
    "A\x8c\x9f\x8d\xf5\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x81"
    "B";

// 処理を中断しました
inline constexpr char kInterruptedMessage[] =
    "\x8f\x88\x97\x9d\x82\xf0\x92\x86\x92"
    "f\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// ERROR: sarvik.ini の以下の内容の箇所を確認してください。 Printed before the entry at fault: an
// entry template as read, or "CodePage=" and the value as read.
inline constexpr char kConfigEntryMessage[] =
    "ERROR: sarvik.ini \x82\xcc\x88\xc8\x89\xba\x82\xcc\x93\xe0\x97"
    "e\x82\xcc\x89\xd3\x8f\x8a\x82\xf0\x8am\x94"
    "F\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
    "B";

// 検索コマンドの出力に「ファイル名:行番号:」で始まる行はありませんでした。 Printed when a listing
// ends without an entry although the search printed lines; what it printed follows.
inline constexpr char kNoEntryMessage[] =
    "\x8c\x9f\x8d\xf5\x83R\x83}\x83\x93\x83h\x82\xcc\x8fo\x97\xcd\x82\xc9\x81u\x83t\x83@\x83"
    "C\x83\x8b\x96\xbc:\x8ds\x94\xd4\x8d\x86:\x81v\x82\xc5\x8en\x82\xdc\x82\xe9\x8ds\x82\xcd"
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
    "B";
// （ほか N 行）: how many more such lines the search printed than are shown.
inline constexpr char kMoreLinesBefore[] = "\x81i\x82\xd9\x82\xa9 ";
inline constexpr char kMoreLinesAfter[] = " \x8ds\x81j";

// 「ファイル名:行番号」が 259 文字を超えるか行の先頭 512 バイトに収まらないため、一覧に入れなかった
// 一致が N 件あります。 Printed at the end of a listing that passed over such matches: cut, each
// would have named another file.
inline constexpr char kPassedOverBefore[] =
    "\x81u\x83t\x83@\x83"
    "C\x83\x8b\x96\xbc:\x8ds\x94\xd4\x8d\x86\x81v\x82\xaa 259 "
    "\x95\xb6\x8e\x9a\x82\xf0\x92\xb4\x82\xa6"
    "\x82\xe9\x82\xa9\x8ds\x82\xcc\x90\xe6\x93\xaa 512 \x83o\x83"
    "C\x83g\x82\xc9\x8e\xfb\x82\xdc\x82\xe7\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x81"
    "A\x88\xea\x97\x97\x82\xc9\x93\xfc\x82\xea\x82\xc8\x82\xa9\x82\xc1\x82\xbd\x88\xea\x92v\x82\xaa"
    " ";
inline constexpr char kPassedOverAfter[] =
    " \x8c\x8f\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81"
    "B";

// ERROR : 次の項目は、検索したフォルダーにもコマンドラインにもないサーバーを指すため使いません。
// A name the search printed that names a server the user did not: the entry follows, and
// nothing is opened or handed to the host.
inline constexpr char kRefusedServerMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x8d\x80\x96\xda\x82\xcd\x81" "A\x8c\x9f\x8d\xf5\x82\xb5\x82"
    "\xbd\x83t\x83H\x83\x8b\x83_\x81[\x82\xc9\x82\xe0\x83R\x83}\x83\x93\x83h\x83\x89\x83"
    "C\x83\x93\x82\xc9\x82\xe0\x82\xc8\x82\xa2\x83T\x81[\x83o\x81[\x82\xf0\x8ew\x82\xb7\x82"
    "\xbd\x82\xdf\x8eg\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";

// ERROR : 次の項目は、デバイスか長い形式の path を指すため使いません。 The same for a printed
// name in the device or long form ("\\.\...", "\\?\...", "\??\...").
inline constexpr char kRefusedDeviceMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x8d\x80\x96\xda\x82\xcd\x81" "A\x83" "f\x83o\x83" "C\x83X\x82"
    "\xa9\x92\xb7\x82\xa2\x8c`\x8e\xae\x82\xcc path \x82\xf0\x8ew\x82\xb7\x82\xbd\x82\xdf"
    "\x8eg\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";

// ERROR : 次の項目は、存在しないフォルダーから「..」で上に出るため使いません。 The same for a
// printed name whose ".." takes back a folder that is not there.
inline constexpr char kRefusedClimbMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x8d\x80\x96\xda\x82\xcd\x81" "A\x91\xb6\x8d\xdd\x82\xb5\x82"
    "\xc8\x82\xa2\x83t\x83H\x83\x8b\x83_\x81[\x82\xa9\x82\xe7\x81u..\x81v\x82\xc5\x8f\xe3"
    "\x82\xc9\x8fo\x82\xe9\x82\xbd\x82\xdf\x8eg\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";

// ERROR : 次の項目は、検索したフォルダーと検索語が指す場所の外を指すため使いません。 The same for a
// printed name that lands outside the directory and every path the search words name.
inline constexpr char kRefusedOutsideMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x8d\x80\x96\xda\x82\xcd\x81" "A\x8c\x9f\x8d\xf5\x82\xb5\x82"
    "\xbd\x83t\x83H\x83\x8b\x83_\x81[\x82\xc6\x8c\x9f\x8d\xf5\x8c\xea\x82\xaa\x8ew\x82\xb7"
    "\x8f\xea\x8f\x8a\x82\xcc\x8aO\x82\xf0\x8ew\x82\xb7\x82\xbd\x82\xdf\x8eg\x82\xa2\x82"
    "\xdc\x82\xb9\x82\xf1\x81" "B";

// ERROR : 次の項目は、Windows のファイル名に使えない文字を含むため使いません。 The same for a
// printed name holding what no Windows file name holds (" < > | ? * a control character, a part
// ending in a dot or a blank).
inline constexpr char kRefusedCharacterMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x8d\x80\x96\xda\x82\xcd\x81" "AWindows \x82\xcc\x83t\x83@\x83"
    "C\x83\x8b\x96\xbc\x82\xc9\x8eg\x82\xa6\x82\xc8\x82\xa2\x95\xb6\x8e\x9a\x82\xf0\x8a"
    "\xdc\x82\xde\x82\xbd\x82\xdf\x8eg\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";

// ERROR : プロファイル名は空白を含まない 1 語で書いてください。 Two words or more before the quoted
// directory. Each rule a profile's name may break has its own message, which names that rule.
inline constexpr char kProfileTwoWordsMessage[] =
    "ERROR : \x83v\x83\x8d\x83t\x83@\x83" "C\x83\x8b\x96\xbc\x82\xcd\x8b\xf3\x94\x92\x82"
    "\xf0\x8a\xdc\x82\xdc\x82\xc8\x82\xa2 1 \x8c\xea\x82\xc5\x8f\x91\x82\xa2\x82\xc4\x82"
    "\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";

// ERROR : プロファイル名と「"」で囲んだフォルダーの間に空白を入れてください。 The name written
// right against the quote.
inline constexpr char kProfileTouchesQuoteMessage[] =
    "ERROR : \x83v\x83\x8d\x83t\x83@\x83" "C\x83\x8b\x96\xbc\x82\xc6\x81u\"\x81v\x82\xc5"
    "\x88\xcd\x82\xf1\x82\xbe\x83t\x83H\x83\x8b\x83_\x81[\x82\xcc\x8a\xd4\x82\xc9\x8b\xf3"
    "\x94\x92\x82\xf0\x93\xfc\x82\xea\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";

// ERROR : プロファイル名は 63 文字までです。 A name longer than a section's name is kept.
inline constexpr char kProfileTooLongMessage[] =
    "ERROR : \x83v\x83\x8d\x83t\x83@\x83" "C\x83\x8b\x96\xbc\x82\xcd 63 \x95\xb6\x8e\x9a"
    "\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B";

// ERROR : 次のプロファイル (sarvik.ini のセクション) がありません。 The profile named before the
// directory is no section of the settings file (or there is none): "[name] path" follows, and
// nothing runs.
inline constexpr char kProfileMissingMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x83v\x83\x8d\x83t\x83@\x83" "C\x83\x8b (sarvik.ini \x82\xcc\x83"
    "Z\x83N\x83V\x83\x87\x83\x93) \x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B";

// ERROR : 次のプロファイルにはキーがありません。 The same for a section without keys.
inline constexpr char kProfileEmptyMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x83v\x83\x8d\x83t\x83@\x83" "C\x83\x8b\x82\xc9\x82\xcd\x83L\x81"
    "[\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B";

// ERROR : 次のプロファイルの GrepCommand が空です。 The same for a profile whose GrepCommand is
// written empty: it would run whatever the search words start with.
inline constexpr char kProfileNoCommandMessage[] =
    "ERROR : \x8e\x9f\x82\xcc\x83v\x83\x8d\x83t\x83@\x83" "C\x83\x8b\x82\xcc GrepCommand \x82"
    "\xaa\x8b\xf3\x82\xc5\x82\xb7\x81" "B";

// With message output on, the end of a listing (a printf format each): how it went. N 件の一致 (M
// ファイル) を一覧にしました (S.S 秒)。 The entries listed, the files they name (runs of one file's
// entries) and the seconds from the start of the listing, to a tenth.
inline constexpr char kSummaryFormat[] =
    "%lu \x8c\x8f\x82\xcc\x88\xea\x92v (%lu \x83t\x83@\x83" "C\x83\x8b) \x82\xf0\x88\xea\x97"
    "\x97\x82\xc9\x82\xb5\x82\xdc\x82\xb5\x82\xbd (%lu.%lu \x95" "b)\x81" "B";

// 一致する行はありませんでした (S.S 秒)。 The same when the whole output named no entry.
inline constexpr char kNothingFoundFormat[] =
    "\x88\xea\x92v\x82\xb7\x82\xe9\x8ds\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82"
    "\xc5\x82\xb5\x82\xbd (%lu.%lu \x95" "b)\x81" "B";

// Esc で検索を止めました。それまでの N 件の一致 (M ファイル) を一覧にしました (S.S 秒)。 The same when
// Escape ended the listing.
inline constexpr char kStoppedFormat[] =
    "Esc \x82\xc5\x8c\x9f\x8d\xf5\x82\xf0\x8e~\x82\xdf\x82\xdc\x82\xb5\x82\xbd\x81" "B\x82"
    "\xbb\x82\xea\x82\xdc\x82\xc5\x82\xcc %lu \x8c\x8f\x82\xcc\x88\xea\x92v (%lu \x83t\x83@"
    "\x83" "C\x83\x8b) \x82\xf0\x88\xea\x97\x97\x82\xc9\x82\xb5\x82\xdc\x82\xb5\x82\xbd (%lu."
    "%lu \x95" "b)\x81" "B";

// 検索コマンドがエラーを返しました (終了コード N)。一覧が欠けているかもしれません。 After the
// summary, when the search ended by itself with a code of 2 or more (grep's error; 1 means no
// match): what it listed may be short of what it would have found.
inline constexpr char kExitCodeFormat[] =
    "\x8c\x9f\x8d\xf5\x83R\x83}\x83\x93\x83h\x82\xaa\x83G\x83\x89\x81[\x82\xf0\x95\xd4\x82"
    "\xb5\x82\xdc\x82\xb5\x82\xbd (\x8fI\x97\xb9\x83R\x81[\x83h %lu)\x81" "B\x88\xea\x97\x97"
    "\x82\xaa\x8c\x87\x82\xaf\x82\xc4\x82\xa2\x82\xe9\x82\xa9\x82\xe0\x82\xb5\x82\xea\x82\xdc"
    "\x82\xb9\x82\xf1\x81" "B";

inline constexpr wchar_t kListingHeader[] = L"---------- grep \u5b9f\u884c ----------";  // 実行
inline constexpr wchar_t kListingTitle[] = L"grep \u7d50\u679c";                         // 結果
inline constexpr wchar_t kListingRoot[] = L"/";
// With message output on, after the listing's header: the profile the search reads its settings
// from ("プロファイル: [rg]").
inline constexpr wchar_t kProfileLine[] = L"\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb: ";

// The launch failure line, "ERROR: API = Redirect.  error code = <code>.  message = <text>.",
// in its pieces; the system's text for the code stands in place of <text>.
inline constexpr wchar_t kLaunchErrorApiLabel[] = L"ERROR: API = ";
inline constexpr wchar_t kLaunchErrorApi[] = L"Redirect";
inline constexpr wchar_t kLaunchErrorCodeLabel[] = L".  error code = ";
inline constexpr wchar_t kLaunchErrorMessageLabel[] = L".  message = ";
inline constexpr wchar_t kLaunchErrorEnd[] = L".";
// Stands in when the system has no text for an error code.
inline constexpr wchar_t kNoSystemText[] = L"(no system message for this code)";

inline constexpr wchar_t kPluginName[] = L"sarvik";
inline constexpr wchar_t kPluginAuthor[] = L"T907.ORVALD";
