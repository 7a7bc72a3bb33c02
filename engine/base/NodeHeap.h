#pragma once
// Heap storage for the nodes of variant trees: the lists and maps behind a variant, a map's member blocks,
// long texts and names, list buffers. A tree made and freed again and again (each reply read, each copy
// of a table) needs the same few block sizes each time; the thread keeps the blocks it freed, by size,
// and gives them back out before asking the C library, whose per-size caches hold seven blocks and whose
// fast lists are merged away whenever a larger block is asked for (a reply's text, the inflater).
//
// Each node is still a heap block of its own: a node that outlives its tree holds just its block. A block
// may be given back on any thread (it joins that thread's cache). What a thread keeps is bounded
// (kKeptBytes) and goes back to the C library when the thread ends.
#include <cstddef>

namespace engine::nodeheap {

// Blocks of up to this size are kept for reuse; larger ones go straight to the C library.
constexpr size_t kLargestKept = 512;
// What one thread keeps at most.
constexpr size_t kKeptBytes = size_t{64} << 10;

// Storage for a node of `bytes`, aligned as operator new aligns; throws std::bad_alloc.
void* take(size_t bytes);
// Gives back a block from take() with the same `bytes`.
void give(void* node, size_t bytes) noexcept;

// Gives the blocks the calling thread keeps back to the C library (so what the heap holds is what trees
// hold).
void trim() noexcept;
// The bytes the calling thread keeps now.
size_t keptBytes() noexcept;

}  // namespace engine::nodeheap
