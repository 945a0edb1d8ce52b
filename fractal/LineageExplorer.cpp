/*
 * Holds the state of a lineage pick: Click starts a PartPicker search over NEXT, Update steps it
 * within the frame's time and hands the found index to Finish, and Finish stores a new address or
 * climbs one generation. The transforms are copied when a part is picked, so that Update can end
 * the showing once the document's transforms differ.
 */
#include "fractal/LineageExplorer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"

LineageExplorer lineageExplorer;

bool LineageExplorer::SameTransforms() const
{
    // Compares all five slots byte by byte, so a change in a slot beyond transformCount also
    // counts as a change.
    return transformCount == document.transformCount &&
           std::memcmp(transforms, document.transforms, sizeof transforms) == 0;
}

void LineageExplorer::Click(float targetX, float targetY, std::vector<PartPicker::Picture> pictures,
                            const PartPicker::View& view)
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    if (GenerationDepth() == 0 || !next->items)
        return;
    // Remembered so that Update can cancel the search when NEXT is replaced or shrinks under it.
    searched = next->items;
    searchedCount = next->count;
    picker.Begin(next->items, next->count, std::move(pictures), view, targetX, targetY);
}

void LineageExplorer::End()
{
    picker.Cancel();
    searched = nullptr;
    // Redraws only when something was lit; ending a bare search leaves the picture as it is.
    if (showing)
        renderCursor = 0;
    showing = false;
    picked = {};
    pickedIndex = -1;
}

void LineageExplorer::Finish(int32_t found)
{
    const int32_t depth = GenerationDepth();
    if (found < 0 || depth == 0) {
        End();
        return;
    }
    // A repeat click climbs only while the pick is still a full-depth address under the same
    // transforms; once a generation has been begun since, the same index is picked afresh.
    const bool samePart = showing && found == pickedIndex && picked.Length() == depth && SameTransforms();
    if (samePart) {
        // Up to the parent's subtree; the first generation is as far as it goes.
        shownLength = std::max(1, shownLength - 1);
    } else {
        pickedIndex = found;
        pickedPart = SelectBuffer(NEXT)->items[found];
        picked = LineageAddress::OfPart(found, document.transformCount, depth);
        shownLength = picked.Length();
        transformCount = document.transformCount;
        std::memcpy(transforms, document.transforms, sizeof transforms);
    }
    showing = true;
    renderCursor = 0;
}

void LineageExplorer::Update(TIX* watch, double untilMs)
{
    if (picker.Searching()) {
        const PART_BUFFER* next = SelectBuffer(NEXT);
        // NEXT replaced while the search ran: its parts are gone or no longer drawn.
        if (next->items != searched || next->count < searchedCount)
            picker.Cancel();
        else if (picker.Step(watch, untilMs))
            Finish(picker.Found());
    }
    if (showing && !SameTransforms())
        End();
}

LineageAddress LineageExplorer::Shown() const
{
    LineageAddress shown = picked;
    shown.digits.resize(static_cast<size_t>(std::min(shownLength, picked.Length())));
    return shown;
}

PartRange LineageExplorer::Lit() const
{
    if (!showing)
        return {};
    return Shown().Subtree(document.transformCount, GenerationDepth());
}
