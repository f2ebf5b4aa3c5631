// Opening a search without the platform: splitting the argument, assembling the command line and
// filling the host's OpenResultRecord.
#pragma once

#include "plugin/context.h"

enum class OpenOutcome {
  kOpened,
  kNoSearchArguments,   // no quoted directory first, an empty one, or nothing after it
  kDirectoryTooLong,    // the directory has more than the 259 characters a path field keeps
  kCommandLineTooLong,  // GrepCommand and the search arguments reach 8192 characters
};

enum class ProfileWord {
  kNone,  // no word before the quoted directory (or no quoted directory at all)
  kNamed,
  // Not a name: what it breaks.
  kTwoWords,      // a blank inside it
  kTouchesQuote,  // no blank between it and the quote
  kTooLong,       // more than 63 characters
};

// The profile the argument names by a word before its quoted directory (`rg "C:\work" main .`),
// blanks around it allowed; `rest` is where the directory's part starts. Without a quote anywhere
// the argument names no profile: it is refused as without a quoted directory.
ProfileWord SplitProfile(const wchar_t* argument, wchar_t (&profile)[kProfileCapacity],
                         const wchar_t*& rest);

// Splits `argument` into the BaseDirectory (in double quotes, after any blanks) and the search
// arguments (everything after its closing quote, as typed), assembles the command line
// (GrepCommand, one space, the search arguments) and fills `context` and `result` on success.
// Neither is touched on failure.
OpenOutcome PrepareSearch(const wchar_t* argument, const wchar_t* grepCommand,
                          SearchContext& context, OpenResultRecord& result);
