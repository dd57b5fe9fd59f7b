/*
 * Holds the running total that loader and block constructors raise and destructors lower.
 */
#include "archiveloader/zar_memory.h"

#include <new>

namespace zarloader {
namespace {
int g_live = 0;
}

int LiveObjectCount() { return g_live; }
void CountObject(int delta) { g_live += delta; }

}  // namespace zarloader
