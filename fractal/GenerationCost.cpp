#include "fractal/GenerationCost.h"

#include "fractal/GenerationStep.h"
#include "fractal/PartFill.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/WorkRates.h"

GenerationCost GenerationCost::Predict(int64_t parents, int32_t transformCount, int64_t replacedParts,
                                       const WorkRates& rates, double work)
{
    constexpr int64_t partBytes = sizeof(PART);
    GenerationCost cost;
    cost.parents = parents;
    cost.parts = parents * transformCount;
    cost.beyondLimit = cost.parts > maxItems;
    cost.arrayBytes = cost.parts * partBytes;
    const int64_t givenBack = ParentsGivenBack(parents);
    // The replaced buffer was the parents of the generation before: of it, only what
    // that growth did not give back is still resident.
    const int64_t replacedResident = replacedParts - ParentsGivenBack(replacedParts);
    cost.residentBytes = (cost.parts - givenBack - replacedResident) * partBytes;
    // The replaced buffer goes at once; the parents' pages go a span after their children
    // came.
    cost.peakResidentBytes = (cost.parts - givenBack + (givenBack > 0 ? ParentsPerRelease() : 0)) * partBytes;
    cost.growSeconds = rates.GrowSeconds(parents, cost.parts);
    cost.drawSeconds = rates.DrawSeconds(cost.parts, work);
    return cost;
}

GenerationCost GenerationCost::OfNextGeneration()
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    const int64_t parents = PartCapacity(NEXT);
    // The children of the parents there so far stand for those of all.
    double work = PartFill::OfChildren(next->items, next->count, document.transforms, document.transformCount,
                                       PartFill::Current());
    if (next->count > 0)
        work *= static_cast<double>(parents) / next->count;
    return Predict(parents, document.transformCount, PartCapacity(CURRENT), workRates, work);
}
