#pragma once
// glibc gives each thread that meets a busy heap a heap of its own, and each heap keeps what its largest
// replies freed: with a worker per connection the server's resident size grew with every worker that met
// a large reply (a master table), without end in sight over a soak. A process that is the server calls
// shareHeaps() before it starts, so its threads share kHeapArenas heaps.
namespace loopback {

inline constexpr int kHeapArenas = 4;
void shareHeaps();

}  // namespace loopback
