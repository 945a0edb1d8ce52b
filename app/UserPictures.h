#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The user's own pictures live in $XDG_DATA_HOME/vornaly/pix, or in
// ~/.local/share/vornaly/pix when XDG_DATA_HOME is unset or not an absolute path. They
// come after the pictures of the working folder or the data folder, and pictures
// dropped onto the window are copied there.

// The user's picture folder; empty when neither XDG_DATA_HOME nor HOME gives one.
std::string UserPictureFolder();

// Largest picture taken from the user, in pixels along either side: decoded, a picture
// of this size takes 64 MiB, and every engine takes textures this large.
constexpr uint32_t maxUserPictureSide = 4096;

// Parts are drawn small: a user's picture is loaded at most this many pixels on a side,
// a larger one scaled down to it.
constexpr int maxLoadedSide = 1024;

// Bytes that decoding the user's pictures may take in all, four a pixel of each file's
// own size (a picture of maxUserPictureSide a side takes 64 MiB). Each file is decoded
// once at start-up, and the time and memory that takes grow with this; pictures past
// it are left out and named.
constexpr uint64_t userPictureBudget = uint64_t{512} << 20;

// The size a width x height picture is loaded at: its own when no side is over
// maxLoadedSide, otherwise scaled so that the longer side is maxLoadedSide and the
// shorter rounded to the nearest pixel (at least 1).
std::pair<int, int> LoadedSize(int width, int height);

// RGBA with straight alpha, width x height, scaled down to toWidth x toHeight (each no
// larger) by area: each pixel is the mean of the stretch of the picture it covers,
// colours weighted by alpha so that transparent texels lend no colour, given back with
// straight alpha.
std::vector<uint8_t> ScaledDown(const std::vector<uint8_t>& rgba, int width, int height, int toWidth, int toHeight);

// The user's picture folder (when there is one), then each of `moreFolders` not already
// named, in that order.
std::vector<std::string> UserPictureFolders(const std::vector<std::string>& moreFolders = {});
// The names of the PNG files of those folders whose header is usable, in the order
// LoadUserPictures takes them (for counting them before they are loaded).
std::vector<std::string> UserPictureFiles(const std::vector<std::string>& moreFolders = {});

// Registers every usable PNG of the user's folder and then of each of `moreFolders`,
// each folder in case-insensitive name order, after the pictures already in the
// registry, the blend modes alternating on from
// them, each at its LoadedSize. A file that is not a usable PNG, or whose texture
// cannot be made, is skipped and logged: the user's files never keep the program from
// starting. Once the pictures registered would take more than `budget` bytes decoded,
// the ones that do not fit are left out, named on standard error and in a notice on
// screen. Returns the number registered. Needs the engine and the registry.
int LoadUserPictures(uint64_t budget = userPictureBudget, const std::vector<std::string>& moreFolders = {});

// Takes the files dropped onto the window (paths, in the order dropped). Each usable PNG
// is copied into the user's folder (made when missing) under a name no file there
// has yet, registered, and so drawn from by the next composition; anything else, and a
// picture that would take the user's pictures over `budget` bytes decoded (counted from
// the last LoadUserPictures on), is refused. Either way a notice on screen says what
// happened.
void TakeDroppedPictures(const std::vector<std::string>& paths, uint64_t budget = userPictureBudget);
