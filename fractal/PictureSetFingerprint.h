#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Names a set of pictures by their count and a 32-bit hash of each picture's name and
// bytes, in the order the pictures are registered (a composition refers to pictures by
// that order). Made by whoever loads the pictures; the fractal code only compares.
//
// Beside it, each picture's content hash (of its bytes alone, so a renamed file keeps
// it) and its name, in the same order: codes that name their pictures by content find
// them here wherever they are in the order.
struct PictureSetFingerprint {
    uint32_t count = 0;
    uint32_t hash = 0;
    std::vector<uint32_t> contents;
    std::vector<std::string> names;

    // Takes in the next picture. The name and the bytes are length-prefixed, so no
    // regrouping of names and bytes gives the same hash.
    void Add(std::string_view name, const void* bytes, size_t size);

    // The content hash of a picture's bytes: FNV-1a over them, its 64 bits folded to 32.
    static uint32_t ContentHash(const void* bytes, size_t size);
    // The position of the first picture with this content hash, or -1.
    int32_t IndexOf(uint32_t content) const;

    // Count and hash only: a fingerprint read back from a code has no running state.
    bool operator==(const PictureSetFingerprint& other) const { return count == other.count && hash == other.hash; }

private:
    // FNV-1a over everything added; hash is its two halves folded together.
    uint64_t state = 0xcbf29ce484222325ull;
};
