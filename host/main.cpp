// tarvessa: the desktop host. Until the engine's director lands it only reports its build.
#include <cstdio>

#include "engine/base/Log.h"

int main(int argc, char** argv) {
    engine::log("tarvessa: engine core not built yet; nothing to run");
    return 0;
}
