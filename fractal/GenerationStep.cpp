#include "fractal/GenerationStep.h"

#include <algorithm>

#include "state/App.h"
#include "fractal/BufferGrowth.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationCost.h"
#include "fractal/GrowthRules.h"
#include "fractal/GrowthThreads.h"
#include "fractal/MemoryGuard.h"
#include "fractal/PartBuffers.h"
#include "fractal/PartScale.h"
#include "fractal/SPRITE.h"
#include "support/TIX.h"

namespace {

// Large generations grow on two threads, a span of this many parents each between two
// readings of the stopwatch: long enough that starting the thread costs little, short
// enough (a millisecond or two) for the frame's budget.
constexpr int32_t spanParents = 1 << 15;

} // namespace

bool StartGeneration()
{
    SPRITE& doc = document;
    int64_t size = static_cast<int64_t>(PartCapacity(NEXT)) * doc.transformCount;
    if (size <= 0 || size > maxItems)
        return false;
    if (!GenerationFitsInMemory(GenerationCost::OfNextGeneration()))
        return false;
    // The array comes first: when it cannot be had the generation is refused as at
    // the size limit, and the picture shown stays as it is.
    PART* items = NewPartArray(static_cast<int32_t>(size));
    if (!items)
        return false;
    doc.generationsBegun += 1;
    bufferSelector = (bufferSelector + 1) % 2;
    AdoptBuffer(NEXT, items, static_cast<int32_t>(size));
    stepCursor = 0;
    renderCursor = 0;
    return true;
}

int32_t GenerationDepth()
{
    const int64_t count = document.transformCount;
    const int64_t capacity = PartCapacity(NEXT);
    if (count < 2 || capacity < count)
        return 0;
    int32_t depth = 1;
    int64_t parts = count;
    while (parts < capacity) {
        parts *= count;
        ++depth;
    }
    return parts == capacity ? depth : 0;
}

int32_t GrowToGeneration(int32_t generation)
{
    // Without a running stopwatch GrowStep completes the generation in one call.
    TIX* const frameTimer = stepTimer;
    stepTimer = nullptr;
    GrowStep();
    while (GenerationDepth() < generation && StartGeneration())
        GrowStep();
    stepTimer = frameTimer;
    return GenerationDepth();
}

int64_t ParentsGivenBack(int64_t parents)
{
    return GrowthHasTwoThreads() && parents > 0 ? parents / ParentsPerRelease() * ParentsPerRelease() : 0;
}

int64_t ParentsPerRelease()
{
    return 2 * spanParents;
}

void GrowStep()
{
    SPRITE& doc = document;
    if (doc.generationsDone >= doc.generationsBegun)
        return;
    const PART_BUFFER* current = SelectBuffer(CURRENT);
    PART_BUFFER* next = SelectBuffer(NEXT);
    const int32_t parents = current->capacity;
    const GrowthRules rules = GrowthRules::Of(doc.transforms, doc.transformCount);
    for (;;) {
        // A full NEXT takes no more children (new colours put the first generation back
        // while a step was under way): the step ends at once instead of computing them.
        if (next->count >= next->capacity)
            stepCursor = parents;
        const int32_t count = doc.transformCount;
        if (parents - stepCursor >= 2 * spanParents && GrowthHasTwoThreads() &&
            next->capacity - next->count >= 2 * spanParents * count) {
            GrowIntoBufferOnTwoThreads(rules, current->items + stepCursor, 2 * spanParents, *next);
            ReleaseParts(CURRENT, stepCursor, stepCursor + 2 * spanParents);
            stepCursor += 2 * spanParents;
        } else if (stepCursor < parents) {
            int32_t n = std::min(stepClockParents, parents - stepCursor);
            GrowIntoBuffer(rules, current->items + stepCursor, n, *next);
            stepCursor += n;
        }
        if (stepCursor >= parents) {
            if (doc.autoMode != 0)
                CorrectPartScale();
            doc.generationsDone += 1;
            return;
        }
        if (stepTimer) {
            stepTimer->Run(false);
            if (stepTimer->Elapsed(1) > stepBudget)
                return;
        }
    }
}
