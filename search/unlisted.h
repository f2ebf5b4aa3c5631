// What a listing could not list, said at its end: when no line named an entry, why, with the first
// lines the search printed; and how many matches were passed over because they could not be named.
#pragma once

#include <cstddef>

#include "common/records.h"
#include "search/line_entry.h"
#include "search/reader_platform.h"

// Starts a listing with nothing unlisted.
void StartUnlisted(SearchContext& context);

// Notes a line as the listing judged it; `line` is the line as read, terminated at `length`.
void NoteLine(SearchContext& context, LineShape shape, const char* line, size_t length);

// Follows a cut line's rest (up to, not including, its line feed) for the colon that makes it a
// match passed over.
void FollowRest(UnlistedLines& unlisted, const char* text, size_t length);

// At the end of the output: says why a listing with no entry stays empty, and how many matches
// were passed over, each whatever message output says. Once.
void ReportUnlisted(SearchContext& context, const ReaderPlatform& platform);
