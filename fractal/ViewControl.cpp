#include "fractal/ViewControl.h"

#include <algorithm>
#include <cmath>

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"

int32_t dragging = 0;
int32_t lastMouseX = 0;
int32_t lastMouseY = 0;

// The point (-panX, -panY) of the picture is drawn at the centre of the render target.
// The target holds the logical screen whatever the window scale, so the scale has no
// part in it: the wheel zooms about the centre and auto-fit centres on it at any scale.
void SetOrigin()
{
    if (!registry)
        return;
    registry->originX = static_cast<float>(baseWidth * 0.5 / document.zoom + document.panX);
    registry->originY = static_cast<float>(baseHeight * 0.5 / document.zoom + document.panY);
}

void LogicalMousePosition(float* x, float* y)
{
    *x = static_cast<float>(static_cast<int32_t>(frameInput.mouseX / windowScale));
    *y = static_cast<float>(static_cast<int32_t>(frameInput.mouseY / windowScale));
}

namespace {

// Moves the pan one step toward the screen centre along one axis, when the centre
// of the parts' bounds [low, high] lies more than 10 units off it. The drawing starts
// again only when the pan has moved: a step too small for its size, or one past the
// bound, would restart it every frame without end.
void CentreAxis(float low, float high, float origin, double base, double& pan)
{
    float centre = static_cast<float>(((static_cast<double>(high) + low) * 0.5 + origin) * document.zoom);
    double moved = pan;
    if (centre < base * 0.5 - 10)
        moved = std::min(pan + 3.0, greatestPan);
    else if (centre > base * 0.5 + 10)
        moved = std::max(pan - 3.0, -greatestPan);
    if (moved != pan) {
        pan = moved;
        renderCursor = 0;
    }
}

} // namespace

void ControlView(float mx, float my)
{
    SPRITE& doc = document;
    SetOrigin();

    if (!frameInput.Held(KEY_LBUTTON) && frameInput.mouseOver) {
        int wheel = frameInput.wheel;
        bool ctrl = frameInput.Held(KEY_CTRL);
        if (wheel > 0) {
            if (ctrl) {
                doc.partScale = std::min(doc.partScale * 1.02, greatestPartScale);
            } else {
                doc.zoom = std::min(doc.zoom * 1.1, greatestZoom);
                doc.autoMode = 0;
            }
            renderCursor = 0;
        } else if (wheel < 0) {
            if (ctrl) {
                doc.partScale = std::max(doc.partScale * (1.0 / 1.02), leastPartScale);
            } else {
                doc.zoom = doc.zoom * (1.0 / 1.1);
                if (leastZoom * windowScale > doc.zoom)
                    doc.zoom = leastZoom * windowScale;
                doc.autoMode = 0;
            }
            renderCursor = 0;
        }
    }

    if (frameInput.Held(KEY_RBUTTON)) {
        dragging = 1;
        if (static_cast<float>(lastMouseX) != mx || static_cast<float>(lastMouseY) != my) {
            // mx and my are logical units, the target's pixels: the picture follows the
            // pointer exactly, as the shifted target shows it during the drag.
            doc.panX =
                std::clamp(doc.panX + (mx - static_cast<float>(lastMouseX)) / doc.zoom, -greatestPan, greatestPan);
            doc.panY =
                std::clamp(doc.panY + (my - static_cast<float>(lastMouseY)) / doc.zoom, -greatestPan, greatestPan);
        }
        lastMouseX = static_cast<int32_t>(mx);
        lastMouseY = static_cast<int32_t>(my);
        doc.autoMode = 0;
    } else {
        // The picture is redrawn once, when the drag ends.
        if (dragging == 1)
            renderCursor = 0;
        dragging = 0;
        lastMouseX = static_cast<int32_t>(mx);
        lastMouseY = static_cast<int32_t>(my);
    }

    SetOrigin();
}

void AutoFit()
{
    SPRITE& doc = document;
    const PART_BUFFER* next = SelectBuffer(NEXT);
    if (frameInput.Held(KEY_LBUTTON) || doc.autoMode == 0 || next->count < 2)
        return;
    float w = static_cast<float>(std::fabs(next->maxX - next->minX) * doc.zoom);
    float h = static_cast<float>(std::fabs(next->maxY - next->minY) * doc.zoom);
    double zoom = doc.zoom;
    if (w > baseWidth || h > baseHeight)
        zoom = std::max(doc.zoom * (1.0 / 1.01), leastZoom * windowScale);
    else if (w < baseWidth - fitMargin && h < baseHeight - fitMargin)
        zoom = std::min(doc.zoom * 1.01, greatestZoom);
    if (zoom != doc.zoom) {
        doc.zoom = zoom;
        renderCursor = 0;
    }
    float originX = registry ? registry->originX : 0.0f;
    float originY = registry ? registry->originY : 0.0f;
    CentreAxis(next->minX, next->maxX, originX, baseWidth, doc.panX);
    CentreAxis(next->minY, next->maxY, originY, baseHeight, doc.panY);
}
