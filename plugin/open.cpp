#include "plugin/open.h"

#include <cwchar>
#include <iterator>

#include "common/fixed_text.h"
#include "host/texts.h"

ProfileWord SplitProfile(const wchar_t* argument, wchar_t (&profile)[kProfileCapacity],
                         const wchar_t*& rest) {
  profile[0] = 0;
  rest = argument;
  const wchar_t* word = argument + wcsspn(argument, L" \t");
  const wchar_t* quote = wcschr(word, L'"');
  if (quote == word || quote == nullptr) return ProfileWord::kNone;
  size_t length = wcscspn(word, L" \t\"");
  const wchar_t* after = word + length + wcsspn(word + length, L" \t");
  // A second word before the quote is a blank inside the name.
  if (after != quote) return ProfileWord::kTwoWords;
  if (word[length] == L'"') return ProfileWord::kTouchesQuote;
  if (length >= kProfileCapacity) return ProfileWord::kTooLong;
  wcsncpy(profile, word, length);
  profile[length] = 0;
  rest = quote;
  return ProfileWord::kNamed;
}

OpenOutcome PrepareSearch(const wchar_t* argument, const wchar_t* grepCommand,
                          SearchContext& context, OpenResultRecord& result) {
  wchar_t scratch[kCommandLineLength];  // a longer argument is cut to 8191 characters
  CopyText(scratch, argument);
  // The directory is what the first pair of quotes holds; blanks may come before it, and
  // everything after it, quotes included, is the search arguments as the user typed them.
  wchar_t* directory = scratch + wcsspn(scratch, L" \t");
  if (*directory != L'"') return OpenOutcome::kNoSearchArguments;
  ++directory;
  wchar_t* closing = wcschr(directory, L'"');
  if (closing == nullptr || closing == directory || closing[1] == 0)
    return OpenOutcome::kNoSearchArguments;
  *closing = 0;
  if (static_cast<size_t>(closing - directory) >= std::size(context.baseDirectory))
    return OpenOutcome::kDirectoryTooLong;
  const wchar_t* arguments = closing + 1;
  if (wcslen(grepCommand) + wcslen(arguments) >= kCommandLineLength)
    return OpenOutcome::kCommandLineTooLong;

  FieldWriter command = StartField(context.commandLine);
  PutText(command, grepCommand);
  PutChar(command, L' ');
  size_t searchWordsAt = command.length;
  PutText(command, arguments);
  CopyText(context.baseDirectory, directory);
  LandPlaces(context.baseDirectory, context.commandLine, searchWordsAt, context.places);

  FillField(result.directory, std::size(result.directory), directory);
  CopyText(result.root, kListingRoot);
  CopyText(result.title, kListingTitle);
  return OpenOutcome::kOpened;
}
