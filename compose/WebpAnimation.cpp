/*
 * Feeds opaque RGBA frames to a libwebp animation encoder made in the constructor, stamping each
 * frame with the sum of the durations before it, then closes the timeline and writes the assembled
 * bytes through FileReplacement. If the encoder could not be made it stays null, and Add and Write
 * then fail with a message.
 */
#include "compose/WebpAnimation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include "compose/FileReplacement.h"

WebpAnimation::WebpAnimation(int w, int h) : width(w), height(h)
{
    WebPAnimEncoderOptions options;
    if (WebPAnimEncoderOptionsInit(&options)) {
        // Loops for ever.
        options.anim_params.loop_count = 0;
        options.anim_params.bgcolor = 0xFF000000;
        encoder = WebPAnimEncoderNew(width, height, &options);
    }
}

WebpAnimation::~WebpAnimation()
{
    if (encoder)
        WebPAnimEncoderDelete(encoder);
}

bool WebpAnimation::Add(const std::vector<uint8_t>& rgba, int durationMs, std::string& error)
{
    if (!encoder) {
        error = "can't start the WebP animation encoder";
        return false;
    }
    // Reckoned in size_t, so width times height times 4 is not computed in int.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "a frame of the wrong size";
        return false;
    }
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        error = "libwebp does not match the version built against";
        return false;
    }
    config.quality = quality;
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    bool added = WebPPictureImportRGBA(&picture, rgba.data(), width * 4) &&
                 WebPAnimEncoderAdd(encoder, &picture, timestampMs, &config);
    if (!added)
        error = std::string("can't add a frame to the animation: ") + WebPAnimEncoderGetError(encoder);
    WebPPictureFree(&picture);
    // The timestamp moves on even when the add failed; durations of 100 and 100 start the frames
    // at 0 and 100, and Write ends the last one at 200.
    timestampMs += durationMs;
    return added;
}

bool WebpAnimation::Write(const std::string& path, std::string& error)
{
    WebPData data;
    WebPDataInit(&data);
    // A null frame at the running timestamp marks where the last frame ends.
    if (!encoder || !WebPAnimEncoderAdd(encoder, nullptr, timestampMs, nullptr) ||
        !WebPAnimEncoderAssemble(encoder, &data)) {
        error = std::string("can't assemble the animation") +
                (encoder ? std::string(": ") + WebPAnimEncoderGetError(encoder) : "");
        return false;
    }
    bool written = FileReplacement::Write(path, data.bytes, data.size, error);
    WebPDataClear(&data);
    return written;
}
