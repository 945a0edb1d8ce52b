#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fractal/PART.h"
#include "fractal/PictureSetFingerprint.h"

// A picture of a set as the tests of composition codes make them: a name and bytes of
// its own, standing for a file the program would load.
struct NamedPicture {
    std::string name;
    std::string bytes;
};

// The fingerprint the program makes of these pictures loaded in this order.
inline PictureSetFingerprint SetOf(const std::vector<NamedPicture>& pictures)
{
    PictureSetFingerprint set;
    for (const NamedPicture& p : pictures)
        set.Add(p.name, p.bytes.data(), p.bytes.size());
    return set;
}

// p0.png .. p5.png, each with bytes of its own.
inline std::vector<NamedPicture> SixPictures()
{
    std::vector<NamedPicture> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back({"p" + std::to_string(i) + ".png", "bytes of picture " + std::to_string(i)});
    return pictures;
}

// FNV-1a over the bytes of the parts: equal parts, equal hashes.
inline uint64_t PartsHash(const PART* parts, int32_t count)
{
    uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(parts);
    for (size_t i = 0; i < static_cast<size_t>(count) * sizeof(PART); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
