/*
 * Holds the two global part buffers and reaches them by role, so callers never name A or B;
 * swapping the roles is a flip of bufferSelector. Arrays come from NewPartArray, which returns
 * null rather than throwing and also refuses sizes over partAllocationLimit. AllocateBuffer and
 * AdoptBuffer install an array, ClearBuffer frees one, and ReleaseParts returns the pages of
 * parents already grown.
 */
#include "fractal/PartBuffers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

PART_BUFFER bufferA;
PART_BUFFER bufferB;
int32_t bufferSelector = 0;
int32_t stepCursor = 0;
int32_t renderCursor = 0;
int64_t partAllocationLimit = -1;

PART_BUFFER* SelectBuffer(uint8_t role)
{
    bool next = role != CURRENT;
    // Selector 0: A is CURRENT, B is NEXT; selector 1 swaps them.
    return (next != (bufferSelector != 0)) ? &bufferB : &bufferA;
}

void ClearBuffer(uint8_t role)
{
    PART_BUFFER* buffer = SelectBuffer(role);
    delete[] buffer->items;
    buffer->items = nullptr;
    buffer->count = 0;
    buffer->capacity = 0;
    buffer->minScale = buffer->maxScale = 0;
    buffer->minX = buffer->maxX = 0;
    buffer->minY = buffer->maxY = 0;
    buffer->pictures = 0;
}

PART* NewPartArray(int32_t n)
{
    if (n < 0)
        return nullptr;
    if (partAllocationLimit >= 0 && n > partAllocationLimit)
        return nullptr;
    // Being nothrow, running out of memory gives null instead of an exception.
    return new (std::nothrow) PART[static_cast<std::size_t>(n)];
}

void ReleaseParts(uint8_t role, int32_t first, int32_t end)
{
#if defined(__linux__)
    const PART_BUFFER* buffer = SelectBuffer(role);
    first = std::max(first, 0);
    // Clamped to capacity, not count, so unwritten parts can be released too.
    end = std::min(end, buffer->capacity);
    if (!buffer->items || first >= end)
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<uintptr_t>(buffer->items + first);
    const auto to = reinterpret_cast<uintptr_t>(buffer->items + end);
    // Whole pages only: the pages at either end may hold parts outside the range.
    const uintptr_t start = (from + page - 1) / page * page;
    const uintptr_t stop = to / page * page;
    if (start < stop)
        madvise(reinterpret_cast<void*>(start), stop - start, MADV_DONTNEED);
#else
    (void)role;
    (void)first;
    (void)end;
#endif
}

void AdoptBuffer(uint8_t role, PART* items, int32_t n)
{
    // The old array is freed before the new one is taken, so the two are never held together.
    ClearBuffer(role);
    PART_BUFFER* buffer = SelectBuffer(role);
    buffer->items = items;
    buffer->capacity = n;
    buffer->count = 0;
}

bool AllocateBuffer(uint8_t role, int32_t n)
{
    PART* items = NewPartArray(n);
    if (!items)
        return false;
    AdoptBuffer(role, items, n);
    return true;
}

PART& PartAt(uint8_t role, int32_t i)
{
    // No bounds check; i must be below the capacity.
    return SelectBuffer(role)->items[i];
}

int32_t PartCapacity(uint8_t role)
{
    return SelectBuffer(role)->capacity;
}

void AppendPart(uint8_t role, float x, float y, int32_t picture, float angle, float scale, int32_t color)
{
    SelectBuffer(role)->Append(x, y, picture, angle, scale, color);
}
