#pragma once

#include <cstdint>

#include "engine/Engine.h"

// A quad over the rectangle from (left, top) to (right, bottom), corners clockwise from
// the top-left, each vertex coloured `color`, showing the part of the texture from its
// corner to (u, v) (texture 0: plain colour), with the given blend.
gfxQuad RectQuad(float left, float top, float right, float bottom, uint32_t color, HTEXTURE texture, int32_t blend,
                 float u = 1.0f, float v = 1.0f);
