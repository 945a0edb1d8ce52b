#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WebPAnimEncoder;

// An animated WebP built frame by frame with libwebp's animation encoder. Frames are
// opaque RGBA pictures of the animation's size; each shows for its own duration.
class WebpAnimation {
public:
    // Lossy quality 0..100 of each frame.
    static constexpr float quality = 90.0f;

    WebpAnimation(int width, int height);
    WebpAnimation(const WebpAnimation&) = delete;
    WebpAnimation& operator=(const WebpAnimation&) = delete;
    ~WebpAnimation();

    // `rgba` holds width x height x 4 bytes, rows from the top.
    [[nodiscard]] bool Add(const std::vector<uint8_t>& rgba, int durationMs, std::string& error);
    // Assembles the frames added and writes the file (see FileReplacement).
    [[nodiscard]] bool Write(const std::string& path, std::string& error);

private:
    WebPAnimEncoder* encoder = nullptr;
    int width;
    int height;
    int timestampMs = 0;
};
