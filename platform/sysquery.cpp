/*
 * Reads the process's resident memory from procfs and splits the current time into local calendar
 * fields, with no state kept between calls.
 */
#include "platform/sysquery.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace platform {

uint64_t ProcessResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long total = 0, resident = 0;
    // statm counts pages, not bytes: 2560 resident pages of 4096 bytes give 10485760.
    int n = std::fscanf(f, "%llu %llu", &total, &resident);
    std::fclose(f);
    long page = sysconf(_SC_PAGESIZE);
    if (n != 2 || page <= 0) return 0;
    return uint64_t(resident) * uint64_t(page);
}

void LocalDate(int* year, int* month, int* day, int* weekday) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The _r form fills the local tm, so concurrent callers share no static buffer.
    localtime_r(&now, &tm);
    *year = tm.tm_year + 1900;
    *month = tm.tm_mon + 1;
    *day = tm.tm_mday;
    *weekday = tm.tm_wday;
}

void LocalTime(int* year, int* month, int* day, int* hour, int* minute, int* second) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    *year = tm.tm_year + 1900;
    *month = tm.tm_mon + 1;
    *day = tm.tm_mday;
    *hour = tm.tm_hour;
    *minute = tm.tm_min;
    *second = tm.tm_sec;
}

}  // namespace platform
