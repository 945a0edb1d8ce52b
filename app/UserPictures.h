#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The user's own pictures live in $XDG_DATA_HOME/vornaly/pix, or in
// ~/.local/share/vornaly/pix when XDG_DATA_HOME is unset or not an absolute path. They
// come after the pictures of the working folder or the data folder, and pictures
// dropped onto the window are copied there.

// The user's picture folder; empty when neither XDG_DATA_HOME nor HOME gives one.
std::string UserPictureFolder();

// Registers every usable PNG of the user's folder, in case-insensitive name order,
// after the pictures already in the registry, the blend modes alternating on from
// them. A file that is not a usable PNG, or whose texture cannot be made, is skipped
// and logged: the user's files never keep the program from starting. Returns the
// number registered. Needs the engine and the registry.
int LoadUserPictures();

// Largest picture taken from the user, in pixels along either side: decoded, a picture
// of this size takes 64 MiB, and every engine takes textures this large.
constexpr uint32_t maxUserPictureSide = 4096;

// Takes the files dropped onto the window (paths, in the order dropped). Each usable PNG
// is copied into the user's folder (made when missing) under a name no file there
// has yet, registered, and so drawn from by the next composition; anything else is
// refused. Either way a notice on screen says what happened.
void TakeDroppedPictures(const std::vector<std::string>& paths);
