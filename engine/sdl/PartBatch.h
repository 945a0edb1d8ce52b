#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/sdl/GlObjects.h"

// Runs of parts drawn on OpenGL 3.3 core with the quads built on the GPU. The parts
// of a run are copied as they are (24 bytes each) into one streaming buffer, read by
// the vertex shader through a buffer texture: each part is four vertices of an indexed
// quad (part = gl_VertexID / 4), which the shader places from the part's position,
// angle and scale, its picture's size, hot spot and texture rectangle, the origin, the
// part scale, the transform and the view, and colours from the palette. Parts under a
// pixel become one-pixel squares weighted by their area there too. Only the run being
// drawn is held, at most kMaxParts parts at a time, never a whole generation.
// Colours and blending are those of QuadBatch: premultiplied, additive parts carry no
// coverage, so both blend modes share one draw and the parts keep their order.
// A run is drawn in pieces of at most kMaxParts parts whose pictures use at most 8
// textures; each piece is waited for until it is drawn, as QuadBatch waits for a batch,
// so the caller's watch sees what drawing costs.
// Needs a current GL context for every call between Create and Destroy.
class PartBatch {
public:
    // A picture resolved to GL: texture 0 is plain white; pictures not drawn (an unknown
    // texture, or the target being drawn into) draw none of their parts.
    struct Picture {
        unsigned texture;
        bool drawn;
        bool additive;
        float width, height;
        float hotX, hotY;
        // Texture rectangle, already turned upside down for textures of render targets.
        float tx1, ty1, tx2, ty2;
    };

    PartBatch() = default;
    ~PartBatch() = default;
    PartBatch(const PartBatch&) = delete;
    PartBatch& operator=(const PartBatch&) = delete;

    // Compiles the shaders and makes the buffers; false with a reason on failure.
    bool Create(std::string* error);
    void Destroy();

    // Size in pixels of the destination (y down), and the pixel-to-pixel transform
    // before it: x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5].
    void SetView(int width, int height, const float m[6]);

    // Draws the parts; pictures[part.picture] is each part's picture. usedPictures, when
    // not 0 and without bit 63, holds at least the pictures the parts use (bit p for
    // picture p): when their textures fit the slots the parts need not be looked through.
    void Draw(const gfxPart* parts, int32_t count, const Picture* pictures, int32_t pictureCount,
              const uint32_t palette[256], float originX, float originY, float partScale, int32_t firstNumber,
              uint64_t usedPictures = 0);

    uint64_t DrawCalls() const { return drawCalls; }
    // Seconds spent in GL calls by Draw since Create.
    double GlSeconds() const { return glSeconds; }

    // Parts in one draw: the buffer texture holds 1.5 texels a part, within the 65536
    // texels that every GL 3.3 implementation allows.
    static constexpr int32_t kMaxParts = 32768;

private:
    // The table's texels: 256 palette colours, then three per picture.
    static constexpr int kPaletteTexels = 256;
    static constexpr int kPictureTexels = 3;

    // No picture in a slot, and no slot taken.
    void ClearSlots(int32_t pictureCount);
    // Gives a slot to every picture drawn, or with which only to those of its bits
    // (bit p for picture p; none past 63); false when their textures need more than
    // kTextureSlots.
    bool AssignPictures(const Picture* pictures, int32_t pictureCount, std::optional<uint64_t> which);
    // Gives the pictures of the parts a slot, as far as the slots go; returns how many
    // parts the piece holds (up to the first that would need one more texture).
    int32_t AssignUsed(const gfxPart* parts, int32_t count, const Picture* pictures, int32_t pictureCount);
    // Fills the table of palette and pictures and uploads it if it changed.
    void UploadTable(const Picture* pictures, int32_t pictureCount, const uint32_t palette[256]);
    // Copies the parts into the part buffer, orphaning the previous piece's storage.
    void Upload(const gfxPart* parts, int32_t count);
    // Draws the first count parts uploaded, and waits for them.
    void DrawUploaded(int32_t count, int32_t firstNumber);

    unsigned program = 0;
    unsigned vertexArray = 0;
    unsigned indexBuffer = 0;
    unsigned partBuffer = 0;
    unsigned partTexture = 0;
    unsigned tableBuffer = 0;
    unsigned tableTexture = 0;
    unsigned whiteTexture = 0;
    int rowXLocation = -1;
    int rowYLocation = -1;
    int viewLocation = -1;
    int originLocation = -1;
    int partScaleLocation = -1;
    int pictureCountLocation = -1;
    int firstNumberLocation = -1;

    // Slot of each picture for the piece being drawn, -1 when not in it.
    std::vector<int8_t> pictureSlots;
    // GL textures of the slots; how many are used.
    unsigned slots[kTextureSlots] = {};
    int slotsUsed = 0;
    // The table as last uploaded, and as it is being filled.
    std::vector<float> table, uploaded;
    int viewWidth = 1;
    int viewHeight = 1;
    float transform[6] = {1, 0, 0, 0, 1, 0};
    uint64_t drawCalls = 0;
    double glSeconds = 0;
};
