/*
 * Builds a picture set's running FNV-1a fingerprint and a content hash for each picture. Add feeds
 * the length and bytes of the name, then those of the picture, into state, and folds hash again
 * after each picture. It appends the content hash and the name together, so contents and names
 * index the same pictures.
 */
#include "fractal/PictureSetFingerprint.h"

#include <cstdint>

namespace {

uint64_t Mix(uint64_t state, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        state ^= bytes[i];
        state *= 0x100000001b3ull;
    }
    return state;
}

uint64_t MixLength(uint64_t state, uint64_t length)
{
    unsigned char little[8];
    // Little-endian on every platform, so the hash does not depend on byte order.
    for (int i = 0; i < 8; ++i)
        little[i] = static_cast<unsigned char>(length >> (8 * i));
    return Mix(state, little, sizeof little);
}

} // namespace

void PictureSetFingerprint::Add(std::string_view name, const void* bytes, size_t size)
{
    state = MixLength(state, name.size());
    state = Mix(state, name.data(), name.size());
    state = MixLength(state, size);
    state = Mix(state, bytes, size);
    count += 1;
    hash = static_cast<uint32_t>(state ^ (state >> 32));
    contents.push_back(ContentHash(bytes, size));
    names.emplace_back(name);
}

uint32_t PictureSetFingerprint::ContentHash(const void* bytes, size_t size)
{
    // A fresh start, independent of state, so the same bytes hash alike whatever their name or
    // position.
    const uint64_t folded = Mix(0xcbf29ce484222325ull, bytes, size);
    return static_cast<uint32_t>(folded ^ (folded >> 32));
}

int32_t PictureSetFingerprint::IndexOf(uint32_t content) const
{
    // A linear scan that returns the earliest of pictures with equal content hashes.
    for (size_t i = 0; i < contents.size(); ++i)
        if (contents[i] == content)
            return static_cast<int32_t>(i);
    return -1;
}
