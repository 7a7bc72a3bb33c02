// tarvessa-server: the loopback game server (not built yet).
#include <cstdio>

int main() {
    std::fprintf(stderr, "tarvessa-server: not built yet\n");
    return 2;
}
