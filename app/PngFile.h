#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Largest picture accepted from the user, in pixels along either side: a decoded
// picture of this size takes 64 MiB, and every engine takes textures this large.
constexpr uint32_t maxUserPictureSide = 4096;

// Reads the file at path and checks that it is a PNG that decodes completely
// (signature, header, chunk checksums and image data) and measures at most
// maxUserPictureSide on either side. On success the file's bytes are in *bytes; on
// failure *why ends a sentence about the file in a few words ("is not a PNG").
bool ReadUsablePng(const std::string& path, std::vector<uint8_t>* bytes, std::string* why);
