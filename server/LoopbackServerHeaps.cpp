/*
 * Caps how many malloc arenas glibc makes for this process.
 */
#include "server/LoopbackServerHeaps.h"

#include <malloc.h>

namespace loopback {

void shareHeaps() {
    mallopt(M_ARENA_MAX, kHeapArenas);
}

}  // namespace loopback
