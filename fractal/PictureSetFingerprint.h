#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Names a set of pictures by their count and a 32-bit hash of each picture's name and
// bytes, in the order the pictures are registered (a composition refers to pictures by
// that order). Made by whoever loads the pictures; the fractal code only compares.
struct PictureSetFingerprint {
    uint32_t count = 0;
    uint32_t hash = 0;

    // Takes in the next picture. The name and the bytes are length-prefixed, so no
    // regrouping of names and bytes gives the same hash.
    void Add(std::string_view name, const void* bytes, size_t size);

    // Count and hash only: a fingerprint read back from a code has no running state.
    bool operator==(const PictureSetFingerprint& other) const { return count == other.count && hash == other.hash; }

private:
    // FNV-1a over everything added; hash is its two halves folded together.
    uint64_t state = 0xcbf29ce484222325ull;
};
