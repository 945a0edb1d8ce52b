#pragma once

class TIX;

// DrawParts done one sprite per part (gfxSprite::RenderTransformed), the watch read
// every partsPerWatchReading parts or pixelsPerWatchReading pixels: the reference that
// the engine's runs of parts are compared with and measured against. Colours under a
// pixel are kept in 8 bits, each channel rounded down or up by a threshold drawn from
// the part's index.
void DrawPartsWithSprites(TIX* watch, float zoom);
