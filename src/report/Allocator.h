#pragma once

namespace report {

// Keeps freed memory for reuse instead of handing it back to the system after every large
// run: without it a long export spends its time trimming and refaulting the heap.
// Call once at start-up; does nothing where the C library has no such setting.
void tuneAllocator();

// Hands the free pages in the middle of the heap back to the system, for after a large
// structure is freed while its neighbours live on (the trim above only reaches the top).
void releaseFreeMemory();

} // namespace report
