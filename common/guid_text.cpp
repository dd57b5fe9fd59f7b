/*
 * Prints an InterfaceID as 38 characters, which fit the 40-byte buffer together with the
 * terminating zero.
 */
#include "common/guid_text.h"

#include <cstdio>

std::string InterfaceIDToText(const InterfaceID& id) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1, id.data2, id.data3,
                  id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return buf;
}
