/*
 * Fills every vertex of a zeroed quad from the corner table, all at depth 0.5 and in one colour.
 */
#include "drawing/RectQuad.h"

gfxQuad RectQuad(float left, float top, float right, float bottom, uint32_t color, HTEXTURE texture, int32_t blend,
                 float u, float v)
{
    gfxQuad quad{};
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i) {
        quad.v[i].x = corners[i][0];
        quad.v[i].y = corners[i][1];
        quad.v[i].z = 0.5f;
        quad.v[i].col = color;
        // Right corners (1, 2) take u and bottom corners (2, 3) take v, so u = 0.5 shows the left
        // half of the texture.
        quad.v[i].tx = i == 1 || i == 2 ? u : 0.0f;
        quad.v[i].ty = i >= 2 ? v : 0.0f;
    }
    quad.tex = texture;
    quad.blend = blend;
    return quad;
}
