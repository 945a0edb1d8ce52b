#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// The folder saved pictures go into: $XDG_PICTURES_DIR, else $HOME/Pictures, with a
// subfolder Vornaly. Empty when neither variable is set.
std::string PicturesFolder();

// Lays pixels read from the render target over black, as the window shows them: the
// target holds colours weighted by their alpha, so over black they stand as they are
// and only the alpha becomes opaque. rgba holds pixelCount RGBA pixels.
void LayOverBlack(uint8_t* rgba, size_t pixelCount);

// Saves the render target's pixels as a PNG file in `folder` (made when missing),
// with the code and the program's name in text chunks. The file is named after the
// time, vornaly-YYYYMMDD-HHMMSS.png, with -2, -3 ... added when that name is taken:
// no file is ever replaced. Returns the file's path; on failure (no pixels, a folder
// that cannot be made or written, a full disk) nothing, with `error` saying why, and
// no file left behind.
std::optional<std::string> SaveTargetPicture(const std::string& folder, const std::string& code, std::time_t when,
                                             std::string& error);
