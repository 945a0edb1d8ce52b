#pragma once

#include <cstdint>
#include <vector>

#include "fractal/LineageAddress.h"
#include "fractal/PART.h"
#include "fractal/PartPicker.h"
#include "fractal/PartRange.h"

class TIX;

// Shows where a part of the picture comes from. A click finds the topmost part under
// the pointer in NEXT (PartPicker, spread over frames); its address and its subtree
// are then shown: the part and its descendants in NEXT are lit, the rest dimmed. A
// click on the same part again climbs to the subtree of its parent, and so on up to
// the first generation; a click on empty space, or End, ends it. The subtree follows
// the growth: a generation begun while it shows lights the descendants there. A new
// set of transforms ends it.
//
// Every change of what is lit sets renderCursor to 0, so the picture is drawn again.
class LineageExplorer {
public:
    // A click on the pixel (targetX, targetY) of the render target, with NEXT framed
    // by `view` and drawn with `pictures` (by picture index). Ignored while NEXT is not
    // one whole generation.
    void Click(float targetX, float targetY, std::vector<PartPicker::Picture> pictures, const PartPicker::View& view);
    // Ends the search and the showing.
    void End();
    // Runs the search under way until it ends or the watch passes untilMs, and follows
    // the document: ends when its transforms changed. Once a frame.
    void Update(TIX* watch, double untilMs);

    // A subtree is shown.
    bool Showing() const { return showing; }
    bool Searching() const { return picker.Searching(); }
    // The lit parts of NEXT: the subtree of Shown() in NEXT's generation.
    PartRange Lit() const;
    // The address of the part clicked, and of the ancestor whose subtree is lit (the
    // part itself until a click climbs).
    const LineageAddress& Picked() const { return picked; }
    LineageAddress Shown() const;
    // The clicked part's picture index and colour index.
    int32_t PickedPicture() const { return pickedPart.picture; }
    int32_t PickedColor() const { return pickedPart.color; }

private:
    // NEXT's depth and transforms when the part was picked.
    bool SameTransforms() const;
    void Finish(int32_t found);

    PartPicker picker;
    // The buffer searched: the search is dropped when NEXT no longer holds it.
    const PART* searched = nullptr;
    int32_t searchedCount = 0;
    bool showing = false;
    LineageAddress picked;
    int32_t pickedIndex = -1;
    PART pickedPart = {};
    // Digits of picked that the lit subtree keeps.
    int32_t shownLength = 0;
    int32_t transformCount = 0;
    PART transforms[5] = {};
};

extern LineageExplorer lineageExplorer;
