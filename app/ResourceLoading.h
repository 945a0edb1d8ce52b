#pragma once

#include "fractal/PictureSetFingerprint.h"

class gfxFont;
#include "engine/Engine.h"

class KIVO_GRAPHICS;

// The pictures that the last LoadGraphics registered, by name and bytes in their order;
// the user's pictures add themselves after them.
extern PictureSetFingerprint loadedPictures;

// Creates the fonts bigFont and smallFont and registers every picture that the search
// of the working folder finds as "pix\*.png", loading it through the engine. Needs the
// engine and the registry. True when loading failed: a picture whose texture cannot be
// loaded ends the loading there (the pictures registered so far, and that one, stay).
// A missing or malformed font, or a missing pix folder, is not a failure. Each picture
// registered is added to loadedPictures.
[[nodiscard]] bool LoadGraphics();

// Adds a loaded picture to the registry under name: white, centred on its position,
// additive when counter is even and alpha-blended when it is odd. Null when the
// registry refuses it or the texture is 0 (the entry, if made, stays). The picture is
// drawn at the texture's own size, or at width x height when both are given: a picture
// loaded scaled down keeps the size of its file, so its parts cover what they did.
KIVO_GRAPHICS* RegisterPicture(const char* name, HTEXTURE texture, int counter, int width = 0, int height = 0);

// Says on standard error, through the engine's log, which file failed and why:
// "vornaly: <name>: <why>".
void ReportFile(const char* name, const char* why);

// True when the font has its atlas and the glyphs of every letter and digit; the
// description named is reported when not.
[[nodiscard]] bool FontUsable(const gfxFont* font, const char* description);

// Loads the eight sound effects into effectColors, effectIteration and
// effectCompositions. True when one cannot be loaded; the effects after it are not.
[[nodiscard]] bool LoadSounds();
