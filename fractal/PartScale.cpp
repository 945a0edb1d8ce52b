/*
 * Sets the document's part scale so a generation's extreme part is drawn at partScaleTarget.
 */
#include "fractal/PartScale.h"

#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"

double PartScaleFor(const PART_BUFFER& generation)
{
    if (generation.count == 0)
        return 1.0;
    // A largest scale of 0.002 gives 5; scales that span the target give 1.
    if (generation.maxScale < partScaleTarget)
        return partScaleTarget / generation.maxScale;
    if (generation.minScale > partScaleTarget)
        return partScaleTarget / generation.minScale;
    return 1.0;
}

void CorrectPartScale()
{
    document.partScale = PartScaleFor(*SelectBuffer(NEXT));
}
