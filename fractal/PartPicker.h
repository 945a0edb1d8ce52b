#pragma once

#include <cstdint>
#include <vector>

#include "fractal/PART.h"

class TIX;

// Finds the topmost part drawn over one pixel of the render target: the last part, in
// the order drawn, whose quad covers the pixel's centre (a part smaller than a pixel
// covers the pixel it is drawn as, the one about its position). The parts are looked
// through from the last back, with a test of the distance to each part's farthest
// corner before its quad is turned, a slice at a time so that millions of parts spread
// over frames.
class PartPicker {
public:
    // A picture as parts draw it: its size and hot spot in texels.
    struct Picture {
        float width = 0;
        float height = 0;
        float hotX = 0;
        float hotY = 0;
    };
    // The target's framing: a document point p is drawn at zoom * (p + origin) pixels,
    // a part of scale s at s * partScale.
    struct View {
        float zoom = 1;
        float originX = 0;
        float originY = 0;
        float partScale = 1;
    };
    // Parts looked at between two readings of the watch.
    static constexpr int32_t sliceParts = 1 << 16;

    // Starts a search through parts[0 .. count - 1], which must stay in place until it
    // ends, for the pixel whose centre is (pointX, pointY) in target pixels. Parts of a
    // picture index outside `pictures` are not drawn and cover nothing.
    void Begin(const PART* parts, int32_t count, std::vector<Picture> pictures, View view, float pointX, float pointY);
    // Looks on until the search ends or, with a watch, until it passes untilMs
    // milliseconds (at least one slice). True when the search has ended.
    bool Step(TIX* watch, double untilMs);
    bool Searching() const { return searching; }
    // The part found, or -1 when none covers the pixel; valid once the search ended.
    int32_t Found() const { return found; }
    // Drops the search under way.
    void Cancel() { searching = false; }

    // Whether `part` drawn with `picture` under `view` covers the pixel centred at
    // (pointX, pointY).
    static bool Covers(const PART& part, const Picture& picture, const View& view, float pointX, float pointY);

private:
    const PART* parts = nullptr;
    std::vector<Picture> pictures;
    // The farthest corner of each picture from its hot spot, in texels.
    std::vector<float> reach;
    View view;
    float pointX = 0, pointY = 0;
    // The point in document units.
    float unitX = 0, unitY = 0;
    // Parts still to look at: next - 1 down to 0.
    int32_t next = 0;
    int32_t found = -1;
    bool searching = false;
};
