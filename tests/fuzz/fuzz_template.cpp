// Fuzzed entry templates, base directories and entries: the expansion never writes past its field,
// never formats with an argument it was not given, rejects exactly the templates that a model of
// the rules rejects, and agrees with the platform's own formatter wherever the template is usable.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "plugin/entry.h"
#include "common/fixed_text.h"

namespace {

std::wstring Wide(const std::string& bytes) {
  static const wchar_t kCommon[] = L"%%%%dscSlD5:.\\\"/ x";
  std::wstring text;
  for (unsigned char b : bytes) {
    if (b >= 0xC0)
      text += kCommon[b % (sizeof(kCommon) / sizeof(wchar_t) - 1)];
    else if (b >= 0x80)
      text += static_cast<wchar_t>(0x3000 + b);
    else if (b != 0)
      text += static_cast<wchar_t>(b);
  }
  return text;
}

// The recognition rules written afresh, not taken from the product: the last three % signs when
// they are %s, %d and %c in some order, else the last two, else the last one: %s once, beside it
// %d or %c; every other % must be half of a %% pair standing wholly before them. The placeholders'
// positions, in order; none when the template is unusable.
std::vector<size_t> ModelPlan(const std::wstring& t) {
  std::vector<size_t> percents;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == L'%') percents.push_back(i);
  auto letter = [&](size_t at) { return at + 1 < t.size() ? t[at + 1] : L'\0'; };
  auto usable = [&](size_t count) {
    if (percents.size() < count) return false;
    std::wstring letters;
    for (size_t k = percents.size() - count; k < percents.size(); ++k)
      letters += letter(percents[k]);
    std::sort(letters.begin(), letters.end());
    bool placeholders = count == 3   ? letters == L"cds"
                        : count == 2 ? letters == L"ds" || letters == L"cs"
                                     : letters == L"s";
    size_t others = percents.size() - count;
    if (!placeholders || others % 2 != 0) return false;
    for (size_t k = 0; k < others; k += 2)
      if (percents[k + 1] != percents[k] + 1) return false;
    return true;
  };
  size_t count = usable(3) ? 3 : usable(2) ? 2 : usable(1) ? 1 : 0;
  if (count == 0) return {};
  return std::vector<size_t>(percents.end() - static_cast<long>(count), percents.end());
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool IsLetter(wchar_t c) {
  return (c | 0x20) >= L'a' && (c | 0x20) <= L'z';
}

std::wstring Lower(std::wstring t) {
  for (wchar_t& c : t) c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
  return t;
}

// Where a path lands, as the system reads it: its root (the drive, the server and share, "" from
// the root, "." relative; the long and device forms of a drive or share as the plain path) and
// its parts, "." dropped and ".." taking back the part before it. Case is kept: names compare
// without it.
struct Landing {
  std::wstring prefix;  // "\\?\" or "\\.\" before a drive or a share, as written
  std::wstring root;
  std::vector<std::wstring> parts;
  bool lands = true;  // false for a server without a share
};

// "\\?\" or "\\.\" (either separator): the long or device form.
bool IsFormPrefix(const std::wstring& p) {
  return p.size() >= 4 && IsSeparator(p[0]) && IsSeparator(p[1]) &&
         (p[2] == L'?' || p[2] == L'.') && IsSeparator(p[3]);
}

// Lands the parts of `p` from `at` on `l`.
void Fold(Landing& l, const std::wstring& p, size_t at) {
  std::wstring part;
  for (size_t i = at; i <= p.size(); ++i) {
    if (i < p.size() && !IsSeparator(p[i])) {
      part += p[i];
      continue;
    }
    if (part == L"..") {
      if (!l.parts.empty() && l.parts.back() != L"..")
        l.parts.pop_back();
      else if (l.root == L".")
        l.parts.push_back(part);
    } else if (!part.empty() && part != L".") {
      l.parts.push_back(part);
    }
    part.clear();
  }
}

Landing Land(std::wstring p) {
  Landing l;
  size_t at = 0;
  bool share = p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1]);
  if (IsFormPrefix(p)) {
    std::wstring rest = p.substr(4);
    share = Lower(rest.substr(0, 3)) == L"unc" && rest.size() >= 4 && IsSeparator(rest[3]);
    l.prefix = p.compare(0, 4, L"\\\\?\\") == 0 ? L"\\\\?\\" : L"\\\\.\\";
    if (share) {
      p = L"\\" + rest.substr(3);
    } else if (rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == L':') {
      p = rest;
    } else {
      size_t end = std::min(rest.find_first_of(L"\\/"), rest.size());
      l.root = p.substr(0, 4 + end);
      l.prefix.clear();
      l.lands = end > 0;
      at = l.root.size();
    }
  }
  if (at > 0) {
  } else if (!share && p.size() >= 2 && IsLetter(p[0]) && p[1] == L':') {
    l.root = p.substr(0, 2);
    at = 2;
  } else if (share) {
    std::wstring names[2];
    at = 2;
    for (std::wstring& name : names) {
      while (at < p.size() && IsSeparator(p[at])) ++at;
      while (at < p.size() && !IsSeparator(p[at])) name += p[at++];
    }
    l.root = L"\\\\" + names[0] + L"\\" + names[1];
    l.lands = !names[0].empty() && !names[1].empty();
  } else {
    l.root = !p.empty() && IsSeparator(p[0]) ? L"" : L".";
  }
  Fold(l, p, at);
  return l;
}

bool Within(const Landing& path, const Landing& folder) {
  if (Lower(path.root) != Lower(folder.root) || path.parts.size() < folder.parts.size())
    return false;
  for (size_t i = 0; i < folder.parts.size(); ++i)
    if (Lower(path.parts[i]) != Lower(folder.parts[i])) return false;
  return path.parts.size() == folder.parts.size() || path.parts[folder.parts.size()] != L"..";
}

// A part no Windows file has: ending in a dot or a blank, or a device's name.
bool IsForbiddenPart(const std::wstring& part) {
  if (part.empty() || part == L"." || part == L"..") return false;
  if (part.back() == L'.' || part.back() == L' ') return true;
  std::wstring stem = Lower(part.substr(0, part.find(L'.')));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (const wchar_t* device : {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"})
    if (stem == device) return true;
  return stem.size() == 4 && (stem.compare(0, 3, L"com") == 0 || stem.compare(0, 3, L"lpt") == 0) &&
         ((stem[3] >= L'1' && stem[3] <= L'9') || stem[3] == 0xB9 || stem[3] == 0xB2 ||
          stem[3] == 0xB3);
}

// The file part without its "." parts, as the real path is formed.
// The landed path written as it is handed on: the form's prefix before a drive or a share ("UNC"
// for a share), the root, the parts by single backslashes; a drive alone as "C:\\", the current
// drive's root alone as "\\", a relative path without its "." (or "." alone).
std::wstring Written(const Landing& l) {
  std::wstring text = l.root;
  for (const std::wstring& part : l.parts) text += L"\\" + part;
  if (l.root == L".") return text.size() > 1 ? text.substr(2) : L".";
  if (text.empty()) return L"\\";
  if (l.root.size() == 2 && l.root[1] == L':' && l.parts.empty()) text += L"\\";
  if (l.prefix.empty()) return text;
  bool share = l.root.size() > 2 && l.root[0] == L'\\';
  return l.prefix + (share ? L"UNC" + text.substr(1) : text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::wstring base = Wide(input.ConsumeRandomLengthString(300)).substr(0, 259);
  base += std::wstring(
      std::min<size_t>(259 - base.size(), input.ConsumeIntegralInRange<size_t>(0, 259)), L'b');
  std::wstring entry = Wide(input.ConsumeRandomLengthString(300));
  std::wstring entryTemplate = Wide(input.ConsumeRemainingBytesAsString()).substr(0, 291);

  auto context = std::make_unique<SearchContext>();
  memset(context.get(), 0, sizeof(SearchContext));
  CopyText(context->baseDirectory, base.c_str());
  LandPlaces(context->baseDirectory, context->commandLine, 0, context->places);
  wchar_t guarded[kEntryCommandCapacity + 16];
  wmemset(guarded, L'#', kEntryCommandCapacity + 16);
  auto& command = *reinterpret_cast<wchar_t(*)[kEntryCommandCapacity]>(guarded);
  // A file system that holds nothing: no folder, so every ".." taking back a part is refused.
  FileSystem nothing = {nullptr, [](void*, const wchar_t*, FileFacts*) { return false; }};
  // The listed column is never recounted: no line is read.
  LineSource noLines = {nullptr, [](void*, const wchar_t*, int32_t, char*, size_t, size_t*, bool*) {
                          abort();
                          return false;
                        }};
  RealFile real;
  const ColumnReading listed = {kListedColumn, kListedColumn, noLines};
  EntryCommandOutcome outcome = BuildEntryCommand(*context, entry.c_str(), entryTemplate.c_str(),
                                                  listed, nothing, real, command);
  for (size_t i = kEntryCommandCapacity; i < kEntryCommandCapacity + 16; ++i)
    if (guarded[i] != L'#') abort();

  std::vector<size_t> plan = ModelPlan(entryTemplate);
  if (plan.empty()) {
    if (outcome != EntryCommandOutcome::kBadTemplate) abort();
    return 0;
  }
  if (entry.empty() || entry.size() - 1 >= 260) {
    if (outcome != EntryCommandOutcome::kBadEntry) abort();
    return 0;
  }
  // The line number follows the last colon, unless that is the drive's of "C:\" or "C:/"; a drive
  // path or a UNC name is opened as it stands.
  auto isDrive = [](const std::wstring& p) {
    return p.size() >= 3 && ((p[0] | 0x20) >= L'a' && (p[0] | 0x20) <= L'z') && p[1] == L':' &&
           (p[2] == L'\\' || p[2] == L'/');
  };
  auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  auto isAbsolute = [&](const std::wstring& p) {
    return isDrive(p) || (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]));
  };
  std::wstring name = entry.substr(1);
  size_t colon = name.rfind(L':');
  if (isDrive(name) && colon == 1) colon = std::wstring::npos;
  std::wstring file = colon == std::wstring::npos ? name : name.substr(0, colon);
  long parsed = colon == std::wstring::npos ? 0 : wcstol(name.c_str() + colon + 1, nullptr, 10);
  int32_t line = static_cast<int32_t>(std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, parsed)));
  // Refused as printed: a device or long form; what no Windows file name holds; a ".." that takes
  // back a part of the name (no folder is there); a path that lands outside the base (the search
  // words name no other place).
  std::vector<std::wstring> parts(1);
  for (wchar_t c : file) {
    if (isSeparator(c))
      parts.emplace_back();
    else
      parts.back() += c;
  }
  bool unc = parts.size() >= 3 && parts[0].empty() && parts[1].empty();
  bool refused = (unc && (parts[2] == L"." || parts[2] == L"?")) ||
                 (parts.size() >= 2 && parts[0].empty() && parts[1] == L"??");
  for (size_t i = isDrive(file) ? 2 : 0; i < file.size(); ++i)
    refused = refused || file[i] < 0x20 || wcschr(L"\"<>|?*:", file[i]) != nullptr;
  for (size_t i = isDrive(file) ? 1 : 0; i < parts.size(); ++i)
    refused = refused || IsForbiddenPart(parts[i]);
  refused = refused || file.empty() || isSeparator(file.back());  // names a folder, no file
  // Below a UNC name's server and share, however many separators stand before and between them.
  size_t below = 0;
  if (unc) {
    for (int names = 0; names < 2 && below < parts.size(); ++names) {
      while (below < parts.size() && parts[below].empty()) ++below;
      ++below;
    }
  }
  size_t depth = 0;
  for (size_t i = isDrive(file) ? 1 : below; i < parts.size() && !refused; ++i) {
    if (parts[i] == L"..")
      refused = depth > 0;
    else if (!parts[i].empty() && parts[i] != L".")
      ++depth;
  }
  // Where it lands: an absolute name alone; one from a separator on the base's drive or share
  // (below a relative base, under it); any other under the base.
  Landing home = Land(base);
  Landing landing = home;
  if (isAbsolute(file)) {
    landing = Land(file);
  } else {
    if (isSeparator(file[0]) && home.root != L".") landing.parts.clear();
    Fold(landing, file, 0);
  }
  // Under a base in the long form, which Windows takes literally, the path is resolved: only
  // that it is built or refused, whole, is checked here.
  if (base.compare(0, 4, L"\\\\?\\") == 0 && !refused) {
    if (outcome != EntryCommandOutcome::kBuilt && outcome != EntryCommandOutcome::kTooLong &&
        outcome != EntryCommandOutcome::kRefused)
      abort();
    return 0;
  }
  if (!refused && !(home.lands && landing.lands && Within(landing, home))) refused = true;
  std::wstring path = Written(landing);
  if (refused) {
    if (outcome != EntryCommandOutcome::kRefused || command[0] != 0) abort();
    return 0;
  }

  // The platform's formatter for the text between the placeholders (it gives a %% pair one %),
  // and what each placeholder stands for: the column is 1, the context writing none.
  std::wstring reference;
  auto formatted = [](const std::wstring& piece) {
    std::wstring out(4096, L'\0');
    int n = swprintf(&out[0], out.size(), piece.c_str());
    if (n < 0) abort();
    out.resize(static_cast<size_t>(n));
    return out;
  };
  // The path as CommandLineToArgvW must read it whole: bare within the template's own quotes (an
  // odd count before it), else quoted, its quotes joining a quoted stretch of the template's that
  // touches it; backslashes ending it doubled where a quote follows.
  size_t slashes = 0;
  while (slashes < path.size() && path[path.size() - 1 - slashes] == L'\\') ++slashes;
  size_t quotes = 0, from = 0;
  for (size_t at : plan) {
    std::wstring piece = formatted(entryTemplate.substr(from, at - from));
    quotes += static_cast<size_t>(std::count(piece.begin(), piece.end(), L'"'));
    reference += piece;
    wchar_t letter = entryTemplate[at + 1];
    from = at + 2;
    if (letter != L's') {
      reference += letter == L'd' ? std::to_wstring(line) : L"1";
      continue;
    }
    bool quoteAfter = from < entryTemplate.size() && entryTemplate[from] == L'"';
    if (quotes % 2 == 1) {
      reference += path + (quoteAfter ? std::wstring(slashes, L'\\') : L"");
      continue;
    }
    if (at > 0 && entryTemplate[at - 1] == L'"')
      reference.pop_back();  // the template's closing quote: its stretch goes on
    else
      reference += L'"';
    reference += path + std::wstring(slashes, L'\\');
    if (quoteAfter) {
      ++from;  // the template's opening quote: the stretch goes on into it
      ++quotes;
    } else {
      reference += L'"';
    }
  }
  reference += formatted(entryTemplate.substr(from));
  // Past the system's limit only an absolute path is reached (through its long form).
  bool reachable = path.size() < kPathCapacity || isAbsolute(path);
  bool fits = reachable && reference.size() < kEntryCommandCapacity;
  if (!fits) {
    if (outcome != EntryCommandOutcome::kTooLong || command[0] != 0) abort();
    return 0;
  }
  if (outcome != EntryCommandOutcome::kBuilt || reference != command) abort();
  return 0;
}
