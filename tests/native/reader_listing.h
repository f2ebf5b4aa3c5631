// Lists scripted output through the reader as the listing entry points would, for the reader's
// tests of each concern.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/context.h"
#include "tests/native/fake_platform.h"

inline std::string Narrow(const wchar_t* name) {
  std::string out;
  for (; *name != 0; ++name) out += static_cast<char>(*name);
  return out;
}

struct Listing {
  std::vector<std::string> entries;
  std::vector<std::wstring> names;  // the entries as the conversion gave them
  std::vector<FileFacts> files;     // the facts each entry carries
  std::vector<std::string> printed;
  Taken last = Taken::kEntry;  // what ended the listing
};

// Real conversions, for names whose bytes differ by code page but whose characters do not. A
// byte that is no character stands as U+FFFD, as in the system's own conversion.
inline Decoded IconvToWide(void*, uint32_t codePage, const char* text, size_t length, wchar_t* out,
                           size_t capacity, size_t* wideLength) {
  iconv_t convert = iconv_open("WCHAR_T", codePage == kUtf8CodePage ? "UTF-8" : "CP932");
  char* from = const_cast<char*>(text);
  char* to = reinterpret_cast<char*>(out);
  size_t inLeft = length, outLeft = (capacity - 1) * sizeof(wchar_t);
  Decoded result = Decoded::kValid;
  while (inLeft > 0 && iconv(convert, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) {
    if (errno == E2BIG || outLeft < sizeof(wchar_t)) {
      result = Decoded::kTooLong;
      break;
    }
    *reinterpret_cast<wchar_t*>(to) = 0xFFFD;
    to += sizeof(wchar_t);
    outLeft -= sizeof(wchar_t);
    ++from;
    --inLeft;
    result = Decoded::kReplaced;
  }
  *reinterpret_cast<wchar_t*>(to) = 0;
  iconv_close(convert);
  if (result == Decoded::kTooLong) out[0] = 0;
  *wideLength = wcslen(out);
  return result;
}

struct ListOptions {
  bool echo = false;
  OutputEncoding encoding = Cp932Encoding();
  decltype(ReaderPlatform::toWide) toWide = FakeToWide;
  const wchar_t* baseDirectory = L"";
  const wchar_t* searchWords = L"";  // after the program, findstr
  bool entryText = false;
  bool columns = false;
  bool compilerLog = false;
};

// Lists the output as ApiFindFirst and ApiFindNext would: one wait, then lines until -1.
inline Listing List(FakeOutput& output, const ListOptions& options = {}) {
  auto context = std::make_unique<SearchContext>();
  context->outputRead = &output;  // any non-null handle: the fake ignores it
  context->process = &output;
  context->messageOutput = options.echo ? 1 : 0;
  context->encoding = options.encoding;
  wcscpy(context->baseDirectory, options.baseDirectory);
  std::wstring command = std::wstring(L"findstr ") + options.searchWords;
  wcscpy(context->commandLine, command.c_str());
  LandPlaces(context->baseDirectory, context->commandLine, 8, context->places);
  context->entryText = options.entryText ? 1 : 0;
  context->columnNumbers = options.columns ? 1 : 0;
  context->compilerLog = options.compilerLog ? 1 : 0;
  ReaderPlatform platform = FakePlatform(output);
  platform.toWide = options.toWide;
  Listing listing;
  Waited waited = ReadFirstOutput(context->reader, SearchOf(*context), platform);
  FindRecord record;
  for (;;) {
    if (waited != Waited::kOutput) {
      listing.last = waited == Waited::kEscape ? Taken::kEscape : Taken::kClosed;
      break;
    }
    memset(&record, 0xcc, sizeof(record));
    listing.last = TakeNextLine(context->reader, SearchOf(*context), &record, platform);
    if (listing.last != Taken::kEntry) break;
    listing.entries.push_back(Narrow(record.name));
    listing.names.push_back(record.name);
    listing.files.push_back({record.sizeLow, record.sizeHigh, record.writeTimeLow,
                             record.writeTimeHigh, record.attributes});
  }
  listing.printed = output.printed;
  return listing;
}

inline Listing ListInChunks(const std::string& text, const std::vector<size_t>& sizes,
                            const ListOptions& options = {}) {
  FakeOutput output;
  size_t at = 0;
  for (size_t i = 0; at < text.size(); ++i) {
    size_t n = std::min(sizes[i % sizes.size()], text.size() - at);
    output.chunks.push_back(text.substr(at, n));
    at += n;
  }
  return List(output, options);
}

inline Listing ListWhole(const std::string& text, const ListOptions& options = {}) {
  return ListInChunks(text, {text.size() > 0 ? text.size() : 1}, options);
}

inline const ListOptions kEcho = {true};

using Entries = std::vector<std::string>;
