#pragma once

#include "fractal/PART_BUFFER.h"

// Drawn scale that auto mode gives the smallest part (or, when all are smaller, the
// largest). The pictures are 384 to 896 pixels wide, so at 0.01 a part of a fitted
// picture still covers a few pixels and its shape shows; enlarged with Ctrl and the
// wheel it stays sharp.
constexpr double partScaleTarget = 0.01;

// The part scale that draws the smallest (or, when all are smaller than
// partScaleTarget, the largest) part of a generation at partScaleTarget; 1 for an
// empty generation, which has no scale to correct to.
double PartScaleFor(const PART_BUFFER& generation);
// Sets the document's partScale to PartScaleFor the completed NEXT.
void CorrectPartScale();
