// The modes of the kept counters (app/store.hpp): --remember and --forget of
// a named counter, --restart, --history, --print --name and --print --all,
// --export and --import. Each reads or changes the store and says how it
// ended; main.cpp writes the output and reports the error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "answer/print_answer.hpp"
#include "app/options.hpp"
#include "app/store.hpp"
#include "calendar/dates.hpp"

namespace daywell::app {

inline constexpr int kRefused = 2;    // bad usage, or a change the store refuses
inline constexpr int kFileFault = 1;  // the store or a file cannot be read or written

// How a mode ended: its exit status, the text for standard output, and the
// error to report when the status is not 0.
struct ModeEnd {
    int status = 0;
    std::string output;
    std::string error;
};

// The counter --name (or its absence) names, as it is kept: status kRefused
// when no such counter is kept, kFileFault when the store cannot be read.
struct Recalled {
    ModeEnd end;
    Counter counter;
};
// `detail` says whether the history is wanted.
Recalled recallCounter(const std::optional<std::string>& name,
                       StoreDetail detail = StoreDetail::histories);

// --remember DATE [--name NAME] [--per-day AMOUNT]: `sobriety` is the date
// checked against today. A kept counter keeps its past streaks (DATE must come
// after the last of them) and, without --per-day, its amount.
ModeEnd rememberCounter(const Options& options, const calendar::DateParts& sobriety);

// --forget [--name NAME]: the counter and its history go. Without --name it is
// silent, as it always was; a named counter's going is said on standard output.
ModeEnd forgetCounter(const Options& options);

// --restart [DATE] [--name NAME] [--note TEXT]: `restart` is DATE (today by
// default), checked as a date that is not after today.
ModeEnd restartCounter(const Options& options, const calendar::DateParts& restart);

// --history [--name NAME] [--format text|line|json], counted to `today`.
ModeEnd counterHistory(const Options& options, const calendar::DateParts& today);

// --print --all: every counter's answer for `today`, in the order they are kept.
// The answers that cannot be given (a start after --today) are refused as one.
struct AllAnswers {
    ModeEnd end;
    std::vector<answer::NamedAnswer> answers;
};
AllAnswers answerAll(const calendar::DateParts& today);

// --export: the store as one JSON document (app/exchange.hpp), for standard
// output or the file main.cpp writes it to (which never replaces the store
// itself: main.cpp's writeAnswer refuses that file for every output).
ModeEnd exportStore();

// --import FILE (- for standard input): the document merged into the store,
// and a line saying what was added.
ModeEnd importStore(const std::string& file);

}  // namespace daywell::app
