/*
 * Turns the platform's answers about memory and date into int32_t values.
 */
#include "base/sysutil.h"

#include "platform/sysquery.h"

namespace base {

int32_t GetWorkingSetMB() {
    // The shift rounds down to whole MiB: 5.5 MiB gives 5, and less than one MiB gives 0.
    uint64_t mb = platform::ProcessResidentBytes() >> 20;
    return mb > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(mb);
}

bool GetLocalDate(int32_t* year, int32_t* month, int32_t* day, int32_t* weekday) {
    int y, m, d, w;
    platform::LocalDate(&y, &m, &d, &w);
    *year = y;
    *month = m;
    *day = d;
    *weekday = w;
    return true;
}

}  // namespace base
