#include "fractal/GenerationCost.h"

#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/WorkRates.h"

GenerationCost GenerationCost::Predict(int64_t parents, int32_t transformCount, int64_t replacedParts,
                                       const WorkRates& rates)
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
    cost.growSeconds = static_cast<double>(cost.parts) / rates.GrowthRate();
    cost.drawSeconds = static_cast<double>(cost.parts) / rates.DrawingRate();
    return cost;
}

GenerationCost GenerationCost::OfNextGeneration()
{
    return Predict(PartCapacity(NEXT), document.transformCount, PartCapacity(CURRENT), workRates);
}
