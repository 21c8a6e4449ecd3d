/*
 * Writes the store as a JSON document and merges such a document back into a store. On the way in,
 * readDocument turns the text into checked counters, stopping at the first fault, and importText
 * then places each counter as new or has mergeCounter join it to the kept one of the same name.
 * Faults inside the JSON carry a pointer to their place, built up as the reading goes down. An
 * import takes effect as a whole or not at all, because the merging is done on a copy that
 * replaces the store last.
 */
#include "app/exchange.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/saved.hpp"
#include "app/options.hpp"
#include "app/output.hpp"
#include "calendar/date_text.hpp"
#include "calendar/day_numbers.hpp"

namespace daywell::app {

using services::Failure;
using services::Result;
using Json = nlohmann::ordered_json;

namespace {

// Both constants are written by exportText and demanded by readDocument, so changing either makes
// earlier exports unreadable here.
constexpr std::string_view kFormat = "daywell-export";
constexpr int kVersion = 1;

// A missing text becomes null, which keeps it apart from an empty one; textOrNullAt reads it back
// the same way.
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// A fault at a place in the document: its JSON pointer, then what.
Failure faultAt(const std::string& pointer, const std::string& what) {
    return Failure{pointer + ": " + what};
}

// The object's keys must be these and no others.
Result<void> checkKeys(const Json& object, const std::string& pointer,
                       std::initializer_list<std::string_view> keys) {
    // Unknown keys are looked for before missing ones, so a misspelt key is reported under the
    // name it has in the document.
    for (const auto& [key, value] : object.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            std::string at = pointer;
            at += '/';
            at += key;
            return faultAt(at, "no field of a Daywell export");
        }
    }
    for (const std::string_view key : keys) {
        if (!object.contains(key)) {
            return faultAt(pointer + "/" + std::string(key), "missing");
        }
    }
    return {};
}

// The type is tested first because get<std::string> throws on a value of another type, and the
// callers expect a Failure.
Result<calendar::DateParts> dateAt(const Json& value, const std::string& pointer) {
    if (!value.is_string()) {
        return faultAt(pointer, "not a date text (\"YYYY-MM-DD\")");
    }
    const auto date = calendar::readIsoDate(value.get<std::string>());
    if (!date) {
        return faultAt(pointer, app::quoted(value.get<std::string>()) +
                                    " is not a real date from 1900 on as YYYY-MM-DD");
    }
    return *date;
}

// Two layers come back: a failed Result is a fault in the document, while a good one holding an
// empty optional is a proper null.
Result<std::optional<std::string>> textOrNullAt(const Json& value, const std::string& pointer) {
    if (value.is_null()) {
        return std::optional<std::string>();
    }
    if (!value.is_string()) {
        return faultAt(pointer, "neither a text nor null");
    }
    return std::optional<std::string>(value.get<std::string>());
}

Result<Counter> counterAt(const Json& value, const std::string& pointer) {
    if (!value.is_object()) {
        return faultAt(pointer, "not an object");
    }
    // Must come before the lookups below: operator[] on a const object requires the key to be
    // there.
    if (auto keys = checkKeys(value, pointer, {"name", "start", "per_day", "history"}); !keys) {
        return keys.failure();
    }
    Counter counter;
    auto name = textOrNullAt(value["name"], pointer + "/name");
    if (!name) {
        return name.failure();
    }
    // A null name is the unnamed counter and has nothing to check.
    if (*name) {
        if (const std::string why = nameFault(**name); !why.empty()) {
            return faultAt(pointer + "/name", app::quoted(**name) + " is no name: " + why);
        }
    }
    counter.name = *name;
    auto start = dateAt(value["start"], pointer + "/start");
    if (!start) {
        return start.failure();
    }
    counter.start = *start;
    const Json& perDay = value["per_day"];
    if (!perDay.is_null()) {
        const std::string at = pointer + "/per_day";
        if (!perDay.is_object()) {
            return faultAt(at, "neither an object nor null");
        }
        if (auto keys = checkKeys(perDay, at, {"amount", "unit"}); !keys) {
            return keys.failure();
        }
        if (!perDay["amount"].is_string() || !perDay["unit"].is_string()) {
            return faultAt(at + (perDay["amount"].is_string() ? "/unit" : "/amount"), "not a text");
        }
        const std::string amount = perDay["amount"].get<std::string>();
        const std::string unit = perDay["unit"].get<std::string>();
        // The two fields are joined into the text --per-day takes, so readPerDay applies the same
        // bounds to both ways in. An empty unit adds no space.
        answer::PerDayReading reading =
            answer::readPerDay(unit.empty() ? amount : amount + " " + unit);
        // What was read must equal the fields exactly, since readPerDay trims spaces and splits at
        // them. An amount of "5 EUR" with an empty unit reads well, but as "5" and "EUR", and is
        // refused here; `fault` is empty then, hence the substitute words.
        if (!reading.perDay || reading.perDay->amount != amount || reading.perDay->unit != unit) {
            return faultAt(at, "no amount Daywell keeps: " +
                                   (reading.fault.empty() ? std::string("a unit of one word")
                                                          : reading.fault));
        }
        counter.perDay = std::move(reading.perDay);
    }
    const Json& history = value["history"];
    if (!history.is_array()) {
        return faultAt(pointer + "/history", "not an array");
    }
    for (std::size_t i = 0; i < history.size(); ++i) {
        const std::string at = pointer + "/history/" + std::to_string(i);
        const Json& streak = history[i];
        if (!streak.is_object()) {
            return faultAt(at, "not an object");
        }
        if (auto keys = checkKeys(streak, at, {"start", "end", "note"}); !keys) {
            return keys.failure();
        }
        auto first = dateAt(streak["start"], at + "/start");
        if (!first) {
            return first.failure();
        }
        auto last = dateAt(streak["end"], at + "/end");
        if (!last) {
            return last.failure();
        }
        auto note = textOrNullAt(streak["note"], at + "/note");
        if (!note) {
            return note.failure();
        }
        // Equal days pass: a streak may last a single day.
        if (calendar::dayNumber(*last) < calendar::dayNumber(*first)) {
            return faultAt(at + "/end", "the streak ends before it starts");
        }
        // Each streak must start after the one before it ended, so the array has to be in order
        // already: after an end on the 10th, the 11th is accepted and the 10th is not.
        if (!counter.past.empty() &&
            calendar::dayNumber(*first) <= calendar::dayNumber(counter.past.back().end)) {
            return faultAt(at + "/start", "the streak does not start after the one before it");
        }
        counter.past.push_back(answer::Streak{*first, *last, std::move(*note)});
    }
    // The current streak follows the same rule against the last past one; with no past, any start
    // dateAt accepts will do.
    if (!counter.past.empty() &&
        calendar::dayNumber(counter.start) <= calendar::dayNumber(counter.past.back().end)) {
        return faultAt(pointer + "/start",
                       "the current streak does not start after the last past one");
    }
    return counter;
}

// The whole document's counters, or its first fault.
Result<std::vector<Counter>> readDocument(std::string_view document) {
    Json root;
    try {
        root = Json::parse(document);
    } catch (const Json::parse_error& error) {
        std::string what = error.what();
        // nlohmann's words, without its code, its place (given as the byte)
        // and the bytes it last read, which may be anything.
        if (const std::size_t colon = what.find(": "); colon != std::string::npos) {
            what.erase(0, colon + 2);
        }
        if (const std::size_t read = what.find("; last read"); read != std::string::npos) {
            what.erase(read);
        }
        return Failure{"byte " + std::to_string(error.byte) + ": not JSON (" + what + ")"};
    } catch (const Json::out_of_range& error) {
        // A number past what a 64-bit integer or a double holds: no export has one.
        std::string what = error.what();
        if (const std::size_t number = what.find('\''); number != std::string::npos) {
            // Keeps the message from its first quote on, which leaves just the number, such as
            // '1e999'.
            what.erase(0, number);
        }
        return Failure{"a number too large for any field of an export: " + what};
    }
    // The order of these checks decides which fault is told. A foreign document hears first that
    // it is no export, and an export of another version is refused for its version before
    // checkKeys can complain of fields this one does not know. Testing is_object first also guards
    // the lookups after it.
    if (!root.is_object() || !root.contains("format") || root["format"] != kFormat) {
        // Without a "format" key the fault lies with the document itself, whose JSON pointer is
        // the empty text.
        return faultAt(
            root.is_object() && root.contains("format") ? "/format" : "",
            "not a Daywell export (its \"format\" is not \"" + std::string(kFormat) + "\")");
    }
    if (!root.contains("version") || !root["version"].is_number_integer()) {
        return faultAt("/version", "not a whole number");
    }
    if (root["version"] != kVersion) {
        return faultAt("/version", "version " + root["version"].dump() +
                                       ", of a later Daywell: this one reads version " +
                                       std::to_string(kVersion));
    }
    if (auto keys = checkKeys(root, "", {"format", "version", "counters"}); !keys) {
        return keys.failure();
    }
    const Json& counters = root["counters"];
    if (!counters.is_array()) {
        return faultAt("/counters", "not an array");
    }
    std::vector<Counter> read;
    for (std::size_t i = 0; i < counters.size(); ++i) {
        const std::string at = "/counters/" + std::to_string(i);
        auto counter = counterAt(counters[i], at);
        if (!counter) {
            return counter.failure();
        }
        // Names are compared as optionals, so two null names are equal and a second unnamed
        // counter is refused as well. importText relies on each name coming once.
        for (const Counter& before : read) {
            if (before.name == counter->name) {
                return faultAt(at + "/name", (counter->name ? app::quoted(*counter->name)
                                                            : std::string("the unnamed counter")) +
                                                 " comes twice");
            }
        }
        read.push_back(std::move(*counter));
    }
    return read;
}

// `imported` merged into `kept` (see the header); false when the two histories differ.
bool mergeCounter(Counter& kept, const Counter& imported, Merged& merged) {
    // Works on a copy, so `kept` is unchanged when the histories differ. `merged` may already have
    // been raised by then; importText drops it on failure.
    std::vector<answer::Streak> past = kept.past;
    for (const answer::Streak& streak : imported.past) {
        // Two streaks are the same when both dates agree. Notes are not compared, so for a streak
        // on both sides the kept note stays.
        const bool there = std::any_of(past.begin(), past.end(), [&](const answer::Streak& other) {
            return other.start == streak.start && other.end == streak.end;
        });
        if (!there) {
            past.push_back(streak);
            ++merged.streaks;
        }
    }
    std::sort(past.begin(), past.end(), [](const answer::Streak& a, const answer::Streak& b) {
        return calendar::dayNumber(a.start) < calendar::dayNumber(b.start);
    });
    calendar::DateParts start = kept.start;
    if (imported.start != kept.start) {
        const bool importedLater =
            calendar::dayNumber(imported.start) > calendar::dayNumber(kept.start);
        // When the current starts differ, the later one wins, but only if the earlier one is the
        // start of a past streak, that is, if a restart ended it. Kept from 1 January, imported
        // from 1 March with a past streak of 1 January to 29 February: the start becomes 1 March.
        // Without that streak nothing tells which start is right, and the merge fails.
        const calendar::DateParts earlier = importedLater ? kept.start : imported.start;
        start = importedLater ? imported.start : kept.start;
        const bool ended = std::any_of(past.begin(), past.end(), [&](const answer::Streak& streak) {
            return streak.start == earlier;
        });
        if (!ended) {
            return false;
        }
    }
    // After the sort by start, comparing neighbours is enough to find an overlap. A streak that
    // ended on day 100 makes `after` 101 for the next; the first is held only to the calendar's
    // first day.
    for (std::size_t i = 0; i < past.size(); ++i) {
        const int after =
            i == 0 ? calendar::kFirstDayNumber : calendar::dayNumber(past[i - 1].end) + 1;
        if (calendar::dayNumber(past[i].start) < after) {
            return false;
        }
    }
    // An added streak may reach into the current one even when the past ones agree among
    // themselves.
    if (!past.empty() && calendar::dayNumber(past.back().end) >= calendar::dayNumber(start)) {
        return false;
    }
    // Reached only once every check has passed, so `kept` is never left half merged.
    kept.past = std::move(past);
    kept.start = start;
    // A kept amount wins over an imported one; the import only fills a gap.
    if (!kept.perDay && imported.perDay) {
        kept.perDay = imported.perDay;
        ++merged.amounts;
    }
    return true;
}

}  // namespace

std::string exportText(const Store& store) {
    // Made as an array outright because a default Json is null: a store without counters must give
    // [], which readDocument asks for. The same holds for each history below.
    Json counters = Json::array();
    for (const Counter& counter : store.counters) {
        Json history = Json::array();
        for (const answer::Streak& streak : counter.past) {
            history.push_back(Json{{"start", calendar::isoDate(streak.start)},
                                   {"end", calendar::isoDate(streak.end)},
                                   {"note", optionalText(streak.note)}});
        }
        Json perDay = counter.perDay
                          ? Json{{"amount", counter.perDay->amount}, {"unit", counter.perDay->unit}}
                          : Json(nullptr);
        counters.push_back(Json{{"name", optionalText(counter.name)},
                                {"start", calendar::isoDate(counter.start)},
                                {"per_day", std::move(perDay)},
                                {"history", std::move(history)}});
    }
    const Json document{
        {"format", kFormat}, {"version", kVersion}, {"counters", std::move(counters)}};
    // The ordered Json keeps the fields in the order written here. dump throws on text that is not
    // UTF-8, so names, units and notes have to be UTF-8 by now.
    return document.dump(2) + '\n';
}

Result<Merged> importText(Store& store, std::string_view document) {
    auto counters = readDocument(document);
    if (!counters) {
        return counters.failure();
    }
    // All merging is done on this copy. A fault in the last counter leaves `store` as it was, with
    // none of the earlier ones added.
    Store result = store;
    Merged merged;
    for (std::size_t i = 0; i < counters->size(); ++i) {
        Counter& imported = (*counters)[i];
        // Looked up afresh for every counter, as placing one can move the others in the vector.
        Counter* kept = findCounter(result, imported.name);
        if (kept == nullptr) {
            // `imported` is moved from here, so its name must not be read afterwards; the fault
            // below uses it only when it was merged instead.
            placeCounter(result, std::move(imported));
            ++merged.counters;
            continue;
        }
        if (!mergeCounter(*kept, imported, merged)) {
            return faultAt("/counters/" + std::to_string(i),
                           counterWords(imported.name) +
                               "'s history differs from the one kept (its streaks overlap, or "
                               "its current streak began on another day without a restart)");
        }
    }
    store = std::move(result);
    return merged;
}

}  // namespace daywell::app
