// `daywell --print MM-DD-YYYY`: the results screen's answer as plain lines, for
// a shell prompt, a login greeting or a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar/dates.hpp"

namespace daywell::program {

struct PrintAnswer {
    bool ok = false;
    std::vector<std::string> lines;  // rows 6 to 21 of the results screen, trimmed
    std::string error;               // one line, when not ok
};

// Checks the sobriety date against `today` exactly as the interactive program
// does and gives the texts of the results screen, or why there are none: a text
// that the sobriety field could not hold, a pair the checks reject, or a
// sobriety date after today.
PrintAnswer printAnswer(std::string_view sobrietyText, const calendar::DateParts& today);

}  // namespace daywell::program
