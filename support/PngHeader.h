#pragma once

#include <cstddef>
#include <cstdint>

// The width and height the header declares, when the bytes start as a PNG (its
// signature, then a chunk of type IHDR); false, leaving both, when they do not.
bool PngHeaderSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height);

// Whether the bytes start as a PNG (its signature, then a chunk of type IHDR) whose
// header declares more than maxSide pixels on a side. Only the header is read, so a
// picture too large is refused before anything of it is decoded; bytes that do not
// start so are not over any side (whether they decode is another question).
bool PngSideOver(const uint8_t* bytes, size_t size, uint32_t maxSide);
