#pragma once

#include <cstdint>

#include "fractal/PALETTE_ENTRY.h"

// The palette as the engine takes colours: opaque ARGB, one a palette entry.
void PaletteColors(const PALETTE_ENTRY palette[256], uint32_t colors[256]);
