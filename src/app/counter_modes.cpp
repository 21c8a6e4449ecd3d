/*
 * Carries out the commands on the kept counters, each ending in a status of 0, kRefused or
 * kFileFault with its output or error. Commands that only look work on what readStore returns;
 * those that change something call beginChange, edit change->store in memory and finish through
 * committed, so a refusal on the way returns before commitChange is called. Forgetting the unnamed
 * counter goes through forgetUnnamed instead. The edits keep one rule of history: past streaks
 * stand in order, and the current one starts after the last of them has ended.
 */
#include "app/counter_modes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "answer/history.hpp"
#include "answer/saved.hpp"
#include "app/exchange.hpp"
#include "app/output.hpp"
#include "app/whole_file.hpp"
#include "calendar/date_text.hpp"
#include "calendar/day_numbers.hpp"
#include "services/unique_fd.hpp"

namespace daywell::app {

namespace {

// The option that names the counter, as a user would type it again.
std::string nameOption(const std::optional<std::string>& name) {
    return name ? " --name " + quoted(*name) : std::string();
}

// What --forget says of a counter that went with its history.
std::string forgottenWords(const std::optional<std::string>& name, std::size_t streaks) {
    return "Forgot " + counterWords(name) + " and its history (" + std::to_string(streaks) +
           (streaks == 1 ? " past streak).\n" : " past streaks).\n");
}

ModeEnd refused(std::string message) {
    return ModeEnd{kRefused, {}, std::move(message)};
}
ModeEnd fileFault(std::string message) {
    return ModeEnd{kFileFault, {}, std::move(message)};
}

ModeEnd notKept(const std::optional<std::string>& name) {
    return refused(counterWords(name) +
                   " is not remembered: start it with daywell --remember DATE" + nameOption(name));
}

// The counter of that name in a change begun (`counter`), or why the change
// cannot go on: the store could not be read, or the counter is not kept.
ModeEnd keptCounter(services::Result<StoreChange>& change, const std::optional<std::string>& name,
                    Counter*& counter) {
    if (!change) {
        return fileFault(change.error());
    }
    // The pointer leads into change->store.counters, so it holds only until that vector gains or
    // loses an element. An empty ModeEnd has status 0, which is how callers know that `counter` is
    // set.
    counter = findCounter(change->store, name);
    return counter == nullptr ? notKept(name) : ModeEnd{};
}

// The output is handed on only after the write has succeeded, so a failed write never comes with
// words saying that the change was made.
ModeEnd committed(StoreChange& change, std::string output = {}) {
    if (const auto written = commitChange(change); !written) {
        return fileFault(written.error());
    }
    return ModeEnd{0, std::move(output), {}};
}

// The whole of a file (- is standard input), or the system's words.
services::Result<std::string> readWhole(const std::string& file) {
    // Owns only a descriptor opened here. Standard input's goes to readAll without passing through
    // it, so it is not this object's to close.
    services::UniqueFd opened;
    int fd = STDIN_FILENO;
    if (file != "-") {
        opened.reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (!opened) {
            // errno is read at once, before another call can overwrite the reason open failed.
            return services::Failure{std::strerror(errno)};
        }
        fd = opened.get();
    }
    return readAll(fd);
}

std::string plural(int count, const std::string& one, const std::string& many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// Going through day numbers carries the step over month and year ends: 1 March of a leap year
// gives 29 February.
calendar::DateParts dayBefore(const calendar::DateParts& date) {
    return calendar::dateOfDayNumber(calendar::dayNumber(date) - 1);
}

}  // namespace

// Looks the counter up without beginning a change. The counter is copied into the result, because
// the store it was found in ends with this function.
Recalled recallCounter(const std::optional<std::string>& name, StoreDetail detail) {
    const auto store = readStore(detail);
    if (!store) {
        return {fileFault(store.error()), {}};
    }
    const Counter* counter = findCounter(*store, name);
    if (counter == nullptr) {
        return {notKept(name), {}};
    }
    return {{}, *counter};
}

// Reads the amount before the change is begun, so a malformed --per-day is refused without
// touching the store. After that the counter is either placed as a new one with no past, or has
// its start moved if its history allows.
ModeEnd rememberCounter(const Options& options, const calendar::DateParts& sobriety) {
    std::optional<answer::PerDay> perDay;
    if (options.perDay) {
        answer::PerDayReading reading = answer::readPerDay(*options.perDay);
        if (!reading.perDay) {
            return refused("invalid argument " + quoted(*options.perDay) +
                           " for '--per-day': " + reading.fault);
        }
        perDay = std::move(reading.perDay);
    }
    auto change = beginChange(true);
    if (!change) {
        return fileFault(change.error());
    }
    Counter* counter = findCounter(change->store, options.name);
    if (counter == nullptr) {
        placeCounter(change->store, Counter{options.name, sobriety, perDay, {}});
        return committed(*change);
    }
    // The history is only added to: the current streak begins after the last past one.
    if (!counter->past.empty() &&
        calendar::dayNumber(sobriety) <= calendar::dayNumber(counter->past.back().end)) {
        // Equality is refused too: a past streak that ended on the 10th lets the current one start
        // on the 11th at the earliest, so no day belongs to two streaks.
        return refused("the last past streak of " + counterWords(options.name) + " ended on " +
                       calendar::isoDate(counter->past.back().end) +
                       ": its current streak cannot start on " + calendar::isoDate(sobriety) +
                       "; nothing was changed");
    }
    counter->start = sobriety;
    if (perDay) {
        counter->perDay = perDay;
    }
    return committed(*change);
}

// Takes one of two ways: the unnamed counter goes through forgetUnnamed, which gives back the
// number of past streaks that went, and a named one is erased from the store in a change like the
// other edits.
ModeEnd forgetCounter(const Options& options) {
    if (!options.name) {
        const auto forgotten = forgetUnnamed();
        if (!forgotten) {
            return fileFault(forgotten.error());
        }
        // A date alone goes quietly, as it always has; a history is said to go.
        return *forgotten == 0 ? ModeEnd{}
                               : ModeEnd{0, forgottenWords(std::nullopt, *forgotten), {}};
    }
    auto change = beginChange(false);
    Counter* counter = nullptr;
    if (ModeEnd refusal = keptCounter(change, options.name, counter); refusal.status != 0) {
        return refusal;
    }
    // Counted before the erase, after which `counter` no longer points at the forgotten counter.
    // The erase needs an iterator, so the pointer's distance from the vector's first element is
    // used: the third counter is at distance 2.
    const std::size_t streaks = counter->past.size();
    change->store.counters.erase(change->store.counters.begin() +
                                 (counter - change->store.counters.data()));
    return committed(*change, forgottenWords(options.name, streaks));
}

// Closes the current streak on the day before `restart` and begins a new one on `restart`.
ModeEnd restartCounter(const Options& options, const calendar::DateParts& restart) {
    auto change = beginChange(false);
    Counter* counter = nullptr;
    if (ModeEnd refusal = keptCounter(change, options.name, counter); refusal.status != 0) {
        return refusal;
    }
    // A restart on the first day itself is refused, as the closed streak would end the day before
    // it started. One day later is enough and leaves a past streak of a single day.
    if (calendar::dayNumber(restart) <= calendar::dayNumber(counter->start)) {
        return refused("a restart comes after the current streak's first day: that of " +
                       counterWords(options.name) + " began on " +
                       calendar::isoDate(counter->start) + ", and " + calendar::isoDate(restart) +
                       " is not after it; nothing was changed");
    }
    // The old start must go into the past streak before it is overwritten. A start on 1 January
    // restarted on 1 March of a leap year leaves a streak from 1 January to 29 February and a
    // current one from 1 March.
    counter->past.push_back(answer::Streak{counter->start, dayBefore(restart), options.note});
    counter->start = restart;
    return committed(*change);
}

ModeEnd counterHistory(const Options& options, const calendar::DateParts& today) {
    const Recalled recalled = recallCounter(options.name);
    if (recalled.end.status != 0) {
        return recalled.end;
    }
    const Counter& counter = recalled.counter;
    // A kept start can lie ahead of today when --today names an earlier day or the clock has gone
    // back; the message tells the two apart. A streak that begins today passes.
    if (calendar::dayNumber(counter.start) > calendar::dayNumber(today)) {
        return refused("the current streak of " + counterWords(options.name) + " begins on " +
                       calendar::isoDate(counter.start) + ", after today, " +
                       calendar::isoDate(today) +
                       (options.today ? " (--today)" : ": set the machine's clock right"));
    }
    const answer::History history{counter.name, counter.past, counter.start, today};
    switch (options.format) {
        case PrintFormat::line:
            return ModeEnd{0, answer::historyLineForm(history), {}};
        case PrintFormat::json:
            return ModeEnd{0, answer::historyJsonForm(history), {}};
        default:
            return ModeEnd{0, answer::historyTextForm(history), {}};
    }
}

// Gives all the answers or none: the first counter that cannot be answered returns a refusal
// naming it, and the answers made so far are dropped.
AllAnswers answerAll(const calendar::DateParts& today) {
    const auto store = readStore(StoreDetail::counters);
    if (!store) {
        return {fileFault(store.error()), {}};
    }
    if (store->counters.empty()) {
        return {refused("no counter is remembered: remember one with daywell --remember DATE "
                        "[--name NAME]"),
                {}};
    }
    AllAnswers all;
    all.answers.reserve(store->counters.size());
    for (const Counter& counter : store->counters) {
        answer::PrintAnswer one = answer::printAnswer(calendar::isoDate(counter.start), today);
        if (one.failure != answer::PrintFailure::none) {
            const std::string why =
                one.failure == answer::PrintFailure::today
                    ? one.error
                    : answer::sobrietyRefusalText(calendar::isoDate(counter.start), one);
            return {refused(counterWords(counter.name) + ": " + why), {}};
        }
        // printAnswer is given only the dates, so the counter's amount is added to its answer
        // here.
        one.perDay = counter.perDay;
        all.answers.push_back(answer::NamedAnswer{counter.name, std::move(one)});
    }
    return all;
}

ModeEnd exportStore() {
    const auto store = readStore();
    if (!store) {
        return fileFault(store.error());
    }
    return ModeEnd{0, exportText(*store), {}};
}

// Reads the whole document before beginning the change, so no change stands open while standard
// input is still being typed or piped. The merge then works on the change's store, and only a
// merge that added something is committed.
ModeEnd importStore(const std::string& file) {
    const std::string named = file == "-" ? std::string("standard input") : quoted(file);
    const auto document = readWhole(file);
    if (!document) {
        return fileFault("cannot import " + named + ": " + document.error());
    }
    auto change = beginChange(true);
    if (!change) {
        return fileFault(change.error());
    }
    const auto merged = importText(change->store, *document);
    if (!merged) {
        return refused("cannot import " + named + ": " + merged.error() + "; nothing was changed");
    }
    // Nothing is written when the three counts are 0. A start moved by the merge cannot be lost
    // this way: with the kept streaks in order, it takes a newly added past streak to move it, and
    // that is counted.
    if (merged->counters + merged->streaks + merged->amounts == 0) {
        return ModeEnd{0, "Nothing new to import from " + named + ".\n", {}};
    }
    std::string words =
        "Imported from " + named + ": " + plural(merged->counters, "counter", "counters") + ", " +
        plural(merged->streaks, "past streak", "past streaks") + " of counters already kept, " +
        plural(merged->amounts, "per-day amount", "per-day amounts") + ".\n";
    return committed(*change, std::move(words));
}

}  // namespace daywell::app
