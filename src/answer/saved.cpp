#include "answer/saved.hpp"

namespace daywell::answer {

PerDayReading readPerDay(std::string_view text) {
    PerDayReading reading;
    reading.fault = "not yet read";
    (void)text;
    return reading;
}

std::string savedTotal(const PerDay& perDay, std::int64_t days) {
    (void)perDay;
    (void)days;
    return "0";
}

std::string groupedAmount(std::string_view amount) {
    return std::string(amount);
}

}  // namespace daywell::answer
