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
// they are %s, %d and %c in some order, else the last two (or the only one): %s once, beside it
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
  size_t count = usable(3) ? 3
                 : usable(std::min<size_t>(percents.size(), 2))
                     ? std::min<size_t>(percents.size(), 2)
                     : 0;
  if (count == 0) return {};
  return std::vector<size_t>(percents.end() - static_cast<long>(count), percents.end());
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
  wchar_t guarded[kEntryCommandCapacity + 16];
  wmemset(guarded, L'#', kEntryCommandCapacity + 16);
  auto& command = *reinterpret_cast<wchar_t(*)[kEntryCommandCapacity]>(guarded);
  // A file system that holds nothing: no folder, so every ".." taking back a part is refused.
  FileSystem nothing = {nullptr, [](void*, const wchar_t*, FileFacts*) { return false; }};
  RealFile real;
  EntryCommandOutcome outcome =
      BuildEntryCommand(*context, entry.c_str(), entryTemplate.c_str(), nothing, real, command);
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
  // What a name from the root stands on: the base's drive ("C:") or share ("\\server\share"),
  // also in the device form ("\\.\C:", "\\.\UNC\server\share").
  auto rootOf = [&](const std::wstring& b) -> std::wstring {
    if (b.size() >= 2 && ((b[0] | 0x20) >= L'a' && (b[0] | 0x20) <= L'z') && b[1] == L':')
      return b.substr(0, 2);
    if (b.compare(0, 8, L"\\\\.\\UNC\\") == 0) {
      size_t at = 7;
      while (at < b.size() && isSeparator(b[at])) ++at;
      size_t server = at;
      while (at < b.size() && !isSeparator(b[at])) ++at;
      if (at == server) return L"";
      while (at < b.size() && isSeparator(b[at])) ++at;
      while (at < b.size() && !isSeparator(b[at])) ++at;
      return b.substr(0, at);
    }
    if (b.compare(0, 4, L"\\\\.\\") == 0 && b.size() >= 6 && b[5] == L':' &&
        ((b[4] | 0x20) >= L'a' && (b[4] | 0x20) <= L'z'))
      return b.substr(0, 6);
    if (b.compare(0, 4, L"\\\\.\\") == 0) return L"";  // another device: no root of its own
    if (b.size() < 2 || !isSeparator(b[0]) || !isSeparator(b[1])) return L"";
    auto skip = [&](size_t at, bool separators) {
      while (at < b.size() && isSeparator(b[at]) == separators) ++at;
      return at;
    };
    size_t server = skip(0, true), share = skip(server, false);
    if (share == server) return L"";
    return b.substr(0, skip(skip(share, true), false));
  };
  std::wstring name = entry.substr(1);
  size_t colon = name.rfind(L':');
  if (isDrive(name) && colon == 1) colon = std::wstring::npos;
  std::wstring file = colon == std::wstring::npos ? name : name.substr(0, colon);
  long parsed = colon == std::wstring::npos ? 0 : wcstol(name.c_str() + colon + 1, nullptr, 10);
  int32_t line = static_cast<int32_t>(std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, parsed)));
  // Refused as printed: a device or long form; a server other than the base's share (the
  // command line names none); a ".." that takes back a part of the name.
  std::vector<std::wstring> parts(1);
  for (wchar_t c : file) {
    if (isSeparator(c))
      parts.emplace_back();
    else
      parts.back() += c;
  }
  auto lower = [](std::wstring t) {
    for (wchar_t& c : t) c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
    return t;
  };
  bool unc = parts.size() >= 3 && parts[0].empty() && parts[1].empty();
  bool refused = (unc && (parts[2] == L"." || parts[2] == L"?")) ||
                 (parts.size() >= 2 && parts[0].empty() && parts[1] == L"??");
  if (!refused && unc) {
    std::wstring plainBase =
        base.compare(0, 8, L"\\\\?\\UNC\\") == 0 || base.compare(0, 8, L"\\\\.\\UNC\\") == 0
            ? L"\\\\" + base.substr(8)
            : base;
    std::vector<std::wstring> baseParts(1);
    for (wchar_t c : plainBase) {
      if (isSeparator(c))
        baseParts.emplace_back();
      else
        baseParts.back() += c;
    }
    bool onShare = baseParts.size() >= 4 && baseParts[0].empty() && baseParts[1].empty() &&
                   baseParts[2] != L"." && baseParts[2] != L"?" && parts.size() >= 4 &&
                   !parts[3].empty() && lower(parts[2]) == lower(baseParts[2]) &&
                   lower(parts[3]) == lower(baseParts[3]);
    refused = !onShare;
  }
  size_t depth = 0;
  for (size_t i = isDrive(file) ? 1 : unc ? 4 : 0; i < parts.size() && !refused; ++i) {
    if (parts[i] == L"..")
      refused = depth > 0;
    else if (!parts[i].empty() && parts[i] != L".")
      ++depth;
  }
  if (refused) {
    if (outcome != EntryCommandOutcome::kRefused || command[0] != 0) abort();
    return 0;
  }
  std::wstring root = rootOf(base);
  bool fromRoot = isSeparator(file[0]) && isSeparator(base[0]) && !isSeparator(base[1]);
  std::wstring path = isAbsolute(name) || fromRoot            ? file
                      : isSeparator(file[0]) && !root.empty() ? root + file
                                                              : base + L"\\" + file;
  // Under a base in the long form, which Windows takes literally, the path is resolved: only
  // that it is built or refused, whole, is checked here.
  if (path.compare(0, 4, L"\\\\?\\") == 0) {
    if (outcome != EntryCommandOutcome::kBuilt && outcome != EntryCommandOutcome::kTooLong) abort();
    return 0;
  }
  std::wstring quoted = L"\"" + path + L"\"";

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
  size_t from = 0;
  for (size_t at : plan) {
    reference += formatted(entryTemplate.substr(from, at - from));
    wchar_t letter = entryTemplate[at + 1];
    reference += letter == L's' ? quoted : letter == L'd' ? std::to_wstring(line) : L"1";
    from = at + 2;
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
