// Lists scripted output through the reader as the listing entry points would, for the reader's
// tests of each concern.
#pragma once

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

struct ListOptions {
  bool echo = false;
  OutputEncoding encoding = Cp932Encoding();
  decltype(ReaderPlatform::toWide) toWide = FakeToWide;
  const wchar_t* baseDirectory = L"";
  const wchar_t* searchWords = L"";  // the command line after the program
  bool entryText = false;
  bool columns = false;
};

// Lists the output as ApiFindFirst and ApiFindNext would: one wait, then lines until -1.
inline Listing List(FakeOutput& output, const ListOptions& options = {}) {
  auto context = std::make_unique<SearchContext>();
  context->outputRead = &output;  // any non-null handle: the fake ignores it
  context->process = &output;
  context->messageOutput = options.echo ? 1 : 0;
  context->encoding = options.encoding;
  wcscpy(context->baseDirectory, options.baseDirectory);
  wcscpy(context->commandLine, options.searchWords);
  context->entryText = options.entryText ? 1 : 0;
  context->columnNumbers = options.columns ? 1 : 0;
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
