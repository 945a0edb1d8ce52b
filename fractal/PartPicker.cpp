/*
 * Implements the sliced topmost-part search. Begin copies the framing, converts the point to
 * document units once and precomputes each picture's reach. Step then walks the parts backward
 * from count - 1, a slice of sliceParts at a time, rejecting most parts by a cheap circle test
 * before Covers turns the point into the picture's texel frame. Between calls the search lives in
 * next, found and searching.
 */
#include "fractal/PartPicker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "support/TIX.h"

bool PartPicker::Covers(const PART& part, const Picture& picture, const View& view, float pointX, float pointY)
{
    // Undoes zoom * (p + origin) to reach the part's frame in document units.
    const float dx = pointX / view.zoom - view.originX - part.x;
    const float dy = pointY / view.zoom - view.originY - part.y;
    const float s = part.scale * view.partScale;
    const float area = picture.width * picture.height * s * s * view.zoom * view.zoom;
    // Drawn as the one pixel about its position.
    if (area < 1.0f)
        return std::fabs(dx * view.zoom) <= 0.5f && std::fabs(dy * view.zoom) <= 0.5f;
    if (s == 0.0f)
        return false;
    const float c = static_cast<float>(std::cos(static_cast<double>(part.angle)));
    const float sn = static_cast<float>(std::sin(static_cast<double>(part.angle)));
    // The quad's corners are hot spot + (a, b) * s turned by the angle: turned back.
    const float a = (dx * c + dy * sn) / s + picture.hotX;
    const float b = (-dx * sn + dy * c) / s + picture.hotY;
    return a >= 0 && a <= picture.width && b >= 0 && b <= picture.height;
}

void PartPicker::Begin(const PART* searched, int32_t count, std::vector<Picture> shown, View framing, float x, float y)
{
    parts = searched;
    pictures = std::move(shown);
    view = framing;
    pointX = x;
    pointY = y;
    unitX = x / view.zoom - view.originX;
    unitY = y / view.zoom - view.originY;
    reach.clear();
    for (const Picture& p : pictures) {
        // A hot spot at (10, 20) in a 100 by 50 picture gives w 90, h 30 and a reach of about
        // 94.9.
        const float w = std::max(p.hotX, p.width - p.hotX);
        const float h = std::max(p.hotY, p.height - p.hotY);
        reach.push_back(std::sqrt(w * w + h * h));
    }
    // Without parts or with a zoom not above 0, the first Step ends at once with found -1.
    next = parts && view.zoom > 0 ? count : 0;
    found = -1;
    searching = true;
}

bool PartPicker::Step(TIX* watch, double untilMs)
{
    if (!searching)
        return true;
    const int32_t pictureCount = static_cast<int32_t>(pictures.size());
    // Half a pixel in units, for parts drawn as one pixel.
    const float pixel = 0.75f / view.zoom;
    for (;;) {
        const int32_t stop = std::max(0, next - sliceParts);
        for (int32_t i = next - 1; i >= stop; --i) {
            const PART& part = parts[i];
            if (part.picture < 0 || part.picture >= pictureCount)
                continue;
            const float dx = unitX - part.x;
            const float dy = unitY - part.y;
            // A reach scaled to document units plus a margin, so sub-pixel parts, whose own reach
            // is almost 0, still pass to Covers.
            const float r = reach[static_cast<size_t>(part.picture)] * std::fabs(part.scale * view.partScale) + pixel;
            if (dx * dx + dy * dy > r * r)
                continue;
            if (Covers(part, pictures[static_cast<size_t>(part.picture)], view, pointX, pointY)) {
                // The walk runs from the last part drawn, so the first hit is the topmost.
                found = i;
                searching = false;
                return true;
            }
        }
        next = stop;
        if (next == 0) {
            searching = false;
            return true;
        }
        // The watch is read only after a whole slice, so each call looks at a slice at least; with
        // no watch the search runs to its end.
        if (watch) {
            watch->Run(false);
            if (watch->Elapsed(1) > untilMs)
                return false;
        }
    }
}
