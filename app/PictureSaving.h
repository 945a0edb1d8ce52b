#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// The folder saved pictures go into: the subfolder Vornaly of $XDG_PICTURES_DIR, else
// of the folder that user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config) names, else of
// $HOME/Pictures. Relative folders in the variables or the file are ignored. Empty when
// none of them gives a folder.
std::string PicturesFolder();

// The folder that F saves favourites into: Favourites inside the pictures folder
// `pictures` (PicturesFolder), beside the pictures S saves. Empty when `pictures` is.
std::string FavouritesFolder(const std::string& pictures);

// Lays pixels read from the render target over black, as the window shows them: the
// target holds colours weighted by their alpha, so over black they stand as they are
// and only the alpha becomes opaque. rgba holds pixelCount RGBA pixels.
void LayOverBlack(uint8_t* rgba, size_t pixelCount);

// Saves the render target's pixels as a PNG file in `folder` (made when missing),
// with the code and the program's name in text chunks. The file is named after the
// time, vornaly-YYYYMMDD-HHMMSS.png, with -2, -3 ... added when that name is taken:
// no file is ever replaced. Returns the file's path; on failure (no pixels, a folder
// that cannot be made or written, a full disk) nothing, with `error` saying why (a
// link that leads nowhere, a file in the folder's place, no permission), and no file
// left behind.
std::optional<std::string> SaveTargetPicture(const std::string& folder, const std::string& code, std::time_t when,
                                             std::string& error);
