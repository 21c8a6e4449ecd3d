// --export and --import: every kept counter as one JSON document, and such a
// document merged back into the store.
//
//   {
//     "format": "daywell-export",
//     "version": 1,
//     "counters": [
//       {
//         "name": null,
//         "start": "1991-03-20",
//         "per_day": {"amount": "12.50", "unit": "EUR"},
//         "history": [{"start": "1990-01-01", "end": "1991-03-19", "note": "the move"}]
//       }
//     ]
//   }
//
// "name" is null for the unnamed counter, "per_day" null when the counter
// keeps no amount ("unit" "" when it has none), "note" null when a restart
// was given none; "start" is the first day of the current streak and
// "history" its past streaks, oldest first. The counters come as the store
// keeps them: the unnamed first, then by name.
//
// An import checks the whole document first, and refuses it at its first
// fault, naming where (a byte offset for a document that is no JSON, a JSON
// pointer such as /counters/2/history/0/start otherwise) and what; the store
// is then left as it was. A document that checks is merged, and only adds:
//   - a counter whose name the store does not keep is added whole;
//   - for one it keeps, each past streak it lacks (by its first and last day)
//     is added, and an amount is taken when the store's counter keeps none;
//     a streak kept with the same days keeps its own note;
//   - the two current streaks are one when they begin on the same day. When
//     one begins later, the earlier one must be a past streak of the merged
//     history (the other side restarted since), and the later one is the
//     current streak. Otherwise, or when the merged streaks overlap, the
//     import is refused, for the histories differ and neither can be
//     rewritten.
// Importing the same document again then changes nothing.
#pragma once

#include <string>
#include <string_view>

#include "app/store.hpp"
#include "services/result.hpp"

namespace daywell::app {

// The document of a store, ended by a line feed.
std::string exportText(const Store& store);

// What an import added, for the words said after it.
struct Merged {
    int counters = 0;  // counters added whole
    int streaks = 0;   // past streaks added to counters already kept
    int amounts = 0;   // amounts taken by counters that kept none
};

// Reads the document and merges it into `store`; the error names the first
// fault, and `store` is then as it was.
services::Result<Merged> importText(Store& store, std::string_view document);

}  // namespace daywell::app
