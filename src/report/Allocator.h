#pragma once

#include <cstddef>

namespace report {

// Keeps freed memory for reuse instead of handing it back to the system after every large
// run: without it a long export spends its time trimming and refaulting the heap.
// Call once at start-up; does nothing where the C library has no such setting.
void tuneAllocator();

// Hands the free pages in the middle of the heap back to the system, for after a large
// structure is freed while its neighbours live on (the trim above only reaches the top).
void releaseFreeMemory();

// Memory for a large block that lives as long as what it holds, given back whole when freed.
// On Linux a mapping of its own, aligned to and rounded up to 2 MiB and marked for huge
// pages: where the system grants them, writing the block costs one page fault a 2 MiB
// instead of one a 4 KiB (fresh memory is what keeping every page of a long preview costs).
// Null when there is no memory for it.
void* takeLargeBlock(std::size_t bytes);
void giveBackLargeBlock(void* block, std::size_t bytes);
// Bytes of the large blocks taken and not given back (whole 2 MiB on Linux).
std::size_t largeBlockBytes();

} // namespace report
