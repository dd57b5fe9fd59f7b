#pragma once
// Small questions about the process and the clock.
#include <cstdint>

namespace platform {

uint64_t ProcessResidentBytes();  // 0 when the system does not say
void LocalDate(int* year, int* month, int* day, int* weekday);  // weekday 0 = Sunday
void LocalTime(int* year, int* month, int* day, int* hour, int* minute, int* second);

}  // namespace platform
