/*
 * Converts epoch seconds to a local calendar date; std::tm counts years from 1900 and months from
 * 0, hence the additions.
 */
#include "services/clock/local_date.hpp"

#include <ctime>

namespace daywell::services {

calendar::DateParts localDateAt(std::time_t time) {
    std::tm local = {};
    localtime_r(&time, &local);
    return calendar::DateParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

calendar::DateParts localToday() {
    return localDateAt(std::time(nullptr));
}

}  // namespace daywell::services
