#include "platform/local_date.hpp"

#include <ctime>

namespace daywell::platform {

CalendarDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace daywell::platform
