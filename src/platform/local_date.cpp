/*
 * Breaks a time down in the local zone and shifts tm's year and month to calendar numbers.
 */
#include "platform/local_date.hpp"

#include <ctime>

namespace daywell::platform {

CalendarDate localDateAt(std::time_t time) {
    std::tm local = {};
    localtime_r(&time, &local);
    // A tm_year of 124 with a tm_mon of 1 is February 2024.
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CalendarDate localToday() { return localDateAt(std::time(nullptr)); }

}  // namespace daywell::platform
