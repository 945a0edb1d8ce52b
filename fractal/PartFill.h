#pragma once

#include <cstdint>
#include <vector>

#include "fractal/PART.h"

// The work of drawing parts, counted in parts smaller than a pixel (each drawn as one
// pixel, its colour shared out): a larger part is a quad, whose setting up costs
// quadSetup of those, and whose pixels, the (side + 1)^2 that a square of its picture's
// area in target pixels touches (at most the target's), cost one for pixelsPerPart of
// them. (bench_cost on the processor: a part under a pixel about 50 ns, a quad about
// 400 ns and 3 ns a pixel.) Parts outside the view are counted as if they were in it.
// Millions of parts are estimated from an even sample of them.
class PartFill {
public:
    // Parts looked at; fewer parts are all looked at.
    static constexpr int32_t sampled = 4096;
    static constexpr double quadSetup = 4;
    static constexpr double pixelsPerPart = 16;

    // The pictures' areas in texels by picture index, the target pixels a document unit
    // spans times the part scale (zoom * partScale), the target's area in pixels.
    struct View {
        std::vector<float> pictureTexels;
        double pixelsPerUnit = 1;
        double mostPixels = 1;
    };

    // One part's work: scale `scale`, its picture `texels` in area.
    static double OfPart(float scale, float texels, const View& view);
    // All of parts[0 .. count - 1] together. Parts of an unknown picture fill nothing.
    static double OfParts(const PART* parts, int32_t count, const View& view);
    // The children that `transforms` (the first transformCount) grow from the parts:
    // each a transform's picture at the parent's scale times the transform's.
    static double OfChildren(const PART* parts, int32_t count, const PART* transforms, int32_t transformCount,
                             const View& view);
    // The view of the registry's pictures, the document's zoom and part scale and the
    // logical screen.
    static View Current();
};
