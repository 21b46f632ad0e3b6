/*
 * Sets how the C library's heap keeps and returns memory, and hands out large blocks with a
 * running count of their bytes. A block has to come back through giveBackLargeBlock with the size
 * it was asked for, since no size is stored with it.
 */
#include "Allocator.h"

#include <cstdlib>   // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <atomic>
#include <cstdint>
#include <new>

namespace report {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Setting either value also stops glibc from adjusting the thresholds by itself while the
    // program runs.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t roundedUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

std::atomic<std::size_t> largeBytes{0};

} // namespace

void* takeLargeBlock(std::size_t bytes)
{
#if defined(__linux__)
    // The upper bound of 1 TiB keeps the rounding and the extra huge page below from overflowing.
    if (bytes == 0 || bytes > (std::size_t(1) << 40))
        return nullptr;
    const std::size_t size = roundedUp(bytes);
    // A huge page needs its 2 MiB aligned: map one more and cut off what is out of line.
    const std::size_t mapped = size + kHugePage;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    // For 2 MiB mapped from 0x7f0000123000 the block starts at 0x7f0000200000: 0xdd000 bytes are
    // cut from the front and 0x123000 from the back.
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    if (aligned > start)
        munmap(at, aligned - start);
    if (const std::uintptr_t end = start + mapped; end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
#if defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the block is as any other.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    largeBytes += size;
    return reinterpret_cast<void*>(aligned);
#else
    void* at = ::operator new(bytes, std::nothrow);
    if (at)
        largeBytes += bytes;
    return at;
#endif
}

std::size_t largeBlockBytes() { return largeBytes; }

void giveBackLargeBlock(void* block, std::size_t bytes)
{
    if (!block)
        return;
#if defined(__linux__)
    munmap(block, roundedUp(bytes));
    largeBytes -= roundedUp(bytes);
#else
    ::operator delete(block);
    largeBytes -= bytes;
#endif
}

} // namespace report
