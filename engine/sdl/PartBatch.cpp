/*
 * Draws runs of parts by streaming the raw parts into a buffer texture and letting the vertex
 * shader build each quad from gl_VertexID, with palette and picture data read from a second, float
 * buffer texture. Draw cuts a run into pieces of at most kMaxParts parts whose pictures fit the
 * texture slots, trying in turn every drawn picture, the caller's mask, then a scan of the parts.
 * For each piece, Upload fills the part buffer, UploadTable writes the slots just chosen into the
 * table, and DrawUploaded binds everything, draws and waits. pictureSlots, slots and slotsUsed
 * carry the choice from the assignment step to the other two, and glSeconds sums the time spent in
 * GL calls.
 */
#include "engine/sdl/PartBatch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <epoxy/gl.h>

#include "engine/sdl/GlObjects.h"

namespace {

// Texture units of the two buffer textures, after the picture slots.
constexpr int kPartUnit = kTextureSlots;
// With kTextureSlots at 8, pictures take units 0..7 and the two buffer textures take units 8 and
// 9.
constexpr int kTableUnit = kTextureSlots + 1;

// Two parts fill three RGBA32UI texels: an even part starts a texel, an odd one starts
// half-way through one. The table holds the palette (256 RGBA colours, 0..1), then for
// each picture (width, height, hotX, hotY), its texture rectangle, and (slot, additive).
const char* const kVertexShader = R"(#version 330 core
uniform usamplerBuffer parts;
uniform samplerBuffer table;
uniform int pictureCount;
uniform vec3 pixelX;
uniform vec3 pixelY;
uniform vec2 view;
uniform vec2 origin;
uniform float partScale;
uniform int firstNumber;
out vec2 uv;
out vec4 tint;
flat out int slot;
flat out vec2 dither;
void main()
{
    int part = gl_VertexID >> 2;
    // Corners top-left, top-right, bottom-right, bottom-left, as a sprite's.
    int corner = gl_VertexID & 3;
    vec2 k = vec2(corner == 1 || corner == 2 ? 1.0 : 0.0, corner >= 2 ? 1.0 : 0.0);
    int texel = (part * 3) >> 1;
    uvec4 a = texelFetch(parts, texel);
    uvec4 b = texelFetch(parts, texel + 1);
    bool odd = (part & 1) != 0;
    int picture = int(odd ? a.z : a.x);
    // x, y, angle, scale.
    vec4 f = odd ? uintBitsToFloat(uvec4(a.w, b.xyz)) : uintBitsToFloat(uvec4(a.yzw, b.x));
    uint color = odd ? b.w : b.y;
    vec4 mode = vec4(-1.0);
    if (picture >= 0 && picture < pictureCount)
        mode = texelFetch(table, 256 + picture * 3 + 2);
    if (mode.x < 0.0) {
        // Not drawn: all four corners at one point outside the view.
        gl_Position = vec4(-2.0, -2.0, 0.0, 1.0);
        uv = vec2(0.0);
        tint = vec4(0.0);
        slot = 0;
        dither = vec2(0.0);
        return;
    }
    vec4 shape = texelFetch(table, 256 + picture * 3);
    vec4 rectangle = texelFetch(table, 256 + picture * 3 + 1);
    vec4 c = texelFetch(table, int(color & 255u));
    vec2 position = f.xy + origin;
    float s = f.w * partScale;
    float det = pixelX.x * pixelY.y - pixelX.y * pixelY.x;
    float area = shape.x * shape.y * s * s * abs(det);
    float weight = 1.0;
    vec2 pixel;
    if (area >= 1.0 || det == 0.0 || shape.x <= 0.0 || shape.y <= 0.0) {
        vec2 d = (shape.xy * k - shape.zw) * s;
        vec2 p = d;
        if (f.z != 0.0) {
            float cosA = cos(f.z);
            float sinA = sin(f.z);
            p = vec2(d.x * cosA - d.y * sinA, d.x * sinA + d.y * cosA);
        }
        vec3 q = vec3(p + position, 1.0);
        pixel = vec2(dot(pixelX, q), dot(pixelY, q));
    } else {
        // One upright pixel about the part's position covers exactly one pixel centre.
        vec3 q = vec3(position, 1.0);
        pixel = vec2(dot(pixelX, q), dot(pixelY, q)) + k - 0.5;
        weight = area;
    }
    gl_Position = vec4(pixel * view + vec2(-1.0, 1.0), 0.0, 1.0);
    uv = mix(rectangle.xy, rectangle.zw, k);
    if (mode.y > 0.5) {
        // Additive: the colour weighted, no coverage, so "over" blending adds it.
        tint = vec4(c.rgb * weight, 0.0);
    } else {
        float alpha = c.a * weight;
        tint = vec4(c.rgb * alpha, alpha);
    }
    slot = int(mode.x);
    // The target keeps 8 bits a channel, and every blend rounds: the faint colours of
    // parts under a pixel get a threshold drawn from the part's number, so that many of
    // them add up to their area on average, not to their area rounded each time.
    dither = vec2(0.0);
    if (weight < 1.0) {
        float threshold = float((uint(firstNumber + part) * 2654435761u) >> 8) * (1.0 / 16777216.0);
        float d = (threshold - 0.5) / 255.0;
        dither = vec2(d, mode.y > 0.5 ? 0.0 : d);
    }
}
)";

using Clock = std::chrono::steady_clock;

// Seconds elapsed on the steady clock, so the sums in glSeconds do not jump when the wall clock is
// set.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

bool PartBatch::Create(std::string* error)
{
    program = LinkProgram(kVertexShader, kSlotFragmentShader, error);
    if (!program)
        return false;
    rowXLocation = glGetUniformLocation(program, "pixelX");
    rowYLocation = glGetUniformLocation(program, "pixelY");
    viewLocation = glGetUniformLocation(program, "view");
    originLocation = glGetUniformLocation(program, "origin");
    partScaleLocation = glGetUniformLocation(program, "partScale");
    pictureCountLocation = glGetUniformLocation(program, "pictureCount");
    firstNumberLocation = glGetUniformLocation(program, "firstNumber");
    BindSamplers(program, "pictures", kTextureSlots);
    glUniform1i(glGetUniformLocation(program, "parts"), kPartUnit);
    glUniform1i(glGetUniformLocation(program, "table"), kTableUnit);

    // The vertex shader reads no attribute; the vertex array holds the index buffer.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    // The index buffer is bound while the vertex array is bound, so the array records it, and
    // DrawUploaded needs only bind the array. It holds 6 indices for each of kMaxParts quads.
    indexBuffer = MakeQuadIndexBuffer(kMaxParts);
    glBindVertexArray(0);

    glGenBuffers(1, &partBuffer);
    glBindBuffer(GL_TEXTURE_BUFFER, partBuffer);
    // kMaxParts parts of 24 bytes are 786432 bytes, 49152 texels of 16 bytes; Upload replaces this
    // storage for every piece.
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(kMaxParts) * sizeof(gfxPart), nullptr, GL_STREAM_DRAW);
    glGenTextures(1, &partTexture);
    glBindTexture(GL_TEXTURE_BUFFER, partTexture);
    // RGBA32UI texels of 16 bytes match the shader's usamplerBuffer fetches of a part and a half
    // each.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32UI, partBuffer);

    // The table buffer gets no storage here. Because uploaded is empty, the first UploadTable sees
    // a size change, allocates the storage and attaches the texture.
    glGenBuffers(1, &tableBuffer);
    glGenTextures(1, &tableTexture);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glBindTexture(GL_TEXTURE_BUFFER, 0);

    whiteTexture = MakeWhiteTexture();
    // Draw binds the program again before it draws.
    glUseProgram(0);
    table.clear();
    uploaded.clear();
    drawCalls = 0;
    glSeconds = 0;
    return true;
}

void PartBatch::Destroy()
{
    // DeleteObjects sets program to 0, so a later Draw returns at once; clearing uploaded makes a
    // new Create allocate the table again.
    DeleteObjects(&program, &vertexArray, {&tableBuffer, &partBuffer, &indexBuffer},
                  {&whiteTexture, &tableTexture, &partTexture});
    table.clear();
    uploaded.clear();
}

void PartBatch::SetView(int width, int height, const float m[6])
{
    // The size is kept at 1 or more, so Draw's 2 / width never divides by zero.
    viewWidth = width > 0 ? width : 1;
    viewHeight = height > 0 ? height : 1;
    std::memcpy(transform, m, sizeof transform);
}

void PartBatch::ClearSlots(int32_t pictureCount)
{
    // Draw calls this only with pictureCount above 0. Slot names past slotsUsed are left in place
    // but are never counted.
    pictureSlots.assign(static_cast<size_t>(pictureCount), -1);
    slotsUsed = 0;
}

bool PartBatch::AssignPictures(const Picture* pictures, int32_t pictureCount, std::optional<uint64_t> which)
{
    ClearSlots(pictureCount);
    // A mask can only name pictures 0..63, so with one the loop stops at 64 pictures, or earlier
    // when there are fewer.
    const int32_t end = which ? std::min<int32_t>(pictureCount, 64) : pictureCount;
    for (int32_t p = 0; p < end; ++p) {
        // Pictures skipped keep slot -1, which the table passes on, and the shader draws none of
        // their parts.
        if ((which && !((*which >> p) & 1u)) || !pictures[p].drawn)
            continue;
        // TakeSlot gives pictures that share a GL texture the same slot, so ten drawn pictures
        // over six textures still fit; ten over ten textures fail at the ninth.
        const int s = TakeSlot(pictures[p].texture, whiteTexture, slots, &slotsUsed);
        if (s < 0)
            return false;
        pictureSlots[static_cast<size_t>(p)] = static_cast<int8_t>(s);
    }
    return true;
}

int32_t PartBatch::AssignUsed(const gfxPart* parts, int32_t count, const Picture* pictures, int32_t pictureCount)
{
    // A run uses few pictures: which ones, in one pass without branches over the parts
    // (pictures past 63 or negative send it the long way).
    uint64_t seen = 0;
    // Collects p >> 6, which is nonzero for any picture of 64 or more and for any negative one: -1
    // cast to 0xFFFFFFFF gives a nonzero value, and so does 70, giving 1.
    uint32_t outside = 0;
    for (int32_t i = 0; i < count; ++i) {
        const auto p = static_cast<uint32_t>(parts[i].picture);
        // The & 63 keeps the shift in range; when outside is nonzero the mask is not used.
        seen |= uint64_t{1} << (p & 63u);
        outside |= p >> 6;
    }
    // Bits for pictures at or past pictureCount are ignored by AssignPictures; the shader draws
    // none of those parts.
    if (outside == 0 && AssignPictures(pictures, pictureCount, seen))
        return count;
    ClearSlots(pictureCount);
    // The pictures as the parts come, until a ninth texture.
    int8_t* assigned = pictureSlots.data();
    // The fallback goes in part order and gives each new picture a slot the first time one of its
    // parts appears.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = parts[i].picture;
        if (p < 0 || p >= pictureCount || assigned[p] >= 0 || !pictures[p].drawn)
            continue;
        const int s = TakeSlot(pictures[p].texture, whiteTexture, slots, &slotsUsed);
        // The piece is parts 0..i-1. Part i has the first picture whose texture needs a ninth
        // slot, and the next piece starts with it.
        if (s < 0)
            return i;
        assigned[p] = static_cast<int8_t>(s);
    }
    return count;
}

void PartBatch::UploadTable(const Picture* pictures, int32_t pictureCount, const uint32_t palette[256])
{
    // 256 palette texels plus 3 for each picture, 4 floats a texel: 10 pictures give 286 texels,
    // 1144 floats.
    table.resize(static_cast<size_t>(kPaletteTexels + kPictureTexels * pictureCount) * 4);
    float* t = table.data();
    for (int i = 0; i < 256; ++i, t += 4) {
        // The palette word holds red in bits 16..23, green in bits 8..15 and blue in bits 0..7;
        // 0x00FF8000 gives (1, 0.502, 0). The top byte is not read.
        t[0] = static_cast<float>((palette[i] >> 16) & 0xFF) / 255.0f;
        t[1] = static_cast<float>((palette[i] >> 8) & 0xFF) / 255.0f;
        t[2] = static_cast<float>(palette[i] & 0xFF) / 255.0f;
        // Parts are drawn opaque in their colour, as sprites in a palette colour are.
        t[3] = 1.0f;
    }
    for (int32_t p = 0; p < pictureCount; ++p, t += 12) {
        const Picture& picture = pictures[p];
        // Written in the order the shader fetches them at 256 + picture * 3: shape, rectangle,
        // mode. The slot goes in as a float, -1 for pictures outside this piece, and the last two
        // floats are padding.
        const float values[12] = {picture.width,
                                  picture.height,
                                  picture.hotX,
                                  picture.hotY,
                                  picture.tx1,
                                  picture.ty1,
                                  picture.tx2,
                                  picture.ty2,
                                  static_cast<float>(pictureSlots[static_cast<size_t>(p)]),
                                  picture.additive ? 1.0f : 0.0f,
                                  0.0f,
                                  0.0f};
        std::memcpy(t, values, sizeof values);
    }
    // Palette, pictures and slots all as last uploaded: no GL call at all.
    if (table == uploaded)
        return;
    const auto start = Clock::now();
    glBindBuffer(GL_TEXTURE_BUFFER, tableBuffer);
    // A new size needs new storage, and the texture is attached to it again; at the same size the
    // data is overwritten in place.
    if (table.size() != uploaded.size()) {
        glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(table.size() * sizeof(float)), table.data(),
                     GL_DYNAMIC_DRAW);
        glBindTexture(GL_TEXTURE_BUFFER, tableTexture);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, tableBuffer);
    } else {
        glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(table.size() * sizeof(float)), table.data());
    }
    // Only the GL calls are timed, not the filling of the table.
    glSeconds += SecondsSince(start);
    uploaded = table;
}

void PartBatch::Draw(const gfxPart* parts, int32_t count, const Picture* pictures, int32_t pictureCount,
                     const uint32_t palette[256], float originX, float originY, float partScale, int32_t firstNumber,
                     uint64_t usedPictures)
{
    // Before Create, or with nothing to draw, the call does nothing.
    if (!program || !parts || count <= 0 || !palette || pictureCount <= 0 || !pictures)
        return;
    const auto start = Clock::now();
    glUseProgram(program);
    glUniform3f(rowXLocation, transform[0], transform[1], transform[2]);
    glUniform3f(rowYLocation, transform[3], transform[4], transform[5]);
    // Together with the shader's (-1, 1), pixel x maps to 2x / width - 1 and y to 1 - 2y / height;
    // on a width of 800, x = 400 lands at 0.
    glUniform2f(viewLocation, 2.0f / static_cast<float>(viewWidth), -2.0f / static_cast<float>(viewHeight));
    glUniform2f(originLocation, originX, originY);
    glUniform1f(partScaleLocation, partScale);
    glUniform1i(pictureCountLocation, pictureCount);
    glBindVertexArray(vertexArray);
    glSeconds += SecondsSince(start);
    int32_t begin = 0;
    while (begin < count) {
        // The rest of the run when it fits, else kMaxParts more parts. For 70000 parts the pieces
        // begin at 0, 32768 and 65536, and the last ends at 70000.
        const int32_t limit = count - begin < kMaxParts ? count : begin + kMaxParts;
        int32_t end = limit;
        // usedPictures is used only when it is nonzero and bit 63 is clear, as the header
        // requires.
        const bool known = usedPictures != 0 && (usedPictures >> 63) == 0;
        // Trying every drawn picture first keeps the slots, and so the table, the same from piece
        // to piece. The caller's mask, and then the scan of the parts, are tried only when that
        // fails.
        if (!AssignPictures(pictures, pictureCount, std::nullopt) &&
            !(known && AssignPictures(pictures, pictureCount, usedPictures))) {
            // More textures than slots: the pictures the parts use are looked for in the
            // parts themselves, which the upload then reads from the cache. (Reading the
            // uploaded copy back would stall a GPU with memory of its own.)
            end = begin + AssignUsed(parts + begin, limit - begin, pictures, pictureCount);
            // The part that needs a ninth texture starts the next piece.
            if (end == begin)
                end = begin + 1;
        }
        Upload(parts + begin, end - begin);
        UploadTable(pictures, pictureCount, palette);
        // Numbers count from the start of the run, so each part's dither threshold does not depend
        // on where the pieces are cut.
        DrawUploaded(end - begin, firstNumber + begin);
        begin = end;
    }
    glBindVertexArray(0);
}

void PartBatch::Upload(const gfxPart* parts, int32_t count)
{
    const auto start = Clock::now();
    glBindBuffer(GL_TEXTURE_BUFFER, partBuffer);
    // Orphaning lets the driver hand out fresh storage while the previous piece may
    // still be read; the parts go up as they are, in whole texels.
    const auto bytes = static_cast<GLsizeiptr>(count) * static_cast<GLsizeiptr>(sizeof(gfxPart));
    // Rounded up to whole 16-byte texels: 3 parts take 72 bytes and get 80, so the last texel,
    // half filled by an even part, is backed by storage.
    glBufferData(GL_TEXTURE_BUFFER, (bytes + 15) & ~GLsizeiptr{15}, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_TEXTURE_BUFFER, 0, bytes, parts);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glSeconds += SecondsSince(start);
}

void PartBatch::DrawUploaded(int32_t count, int32_t firstNumber)
{
    const auto start = Clock::now();
    glUniform1i(firstNumberLocation, firstNumber);
    // Unit numbers match those given to the samplers in Create: pictures on 0..slotsUsed-1, parts
    // on kPartUnit, table on kTableUnit.
    BindSlots(slots, slotsUsed);
    glActiveTexture(GL_TEXTURE0 + kTableUnit);
    glBindTexture(GL_TEXTURE_BUFFER, tableTexture);
    glActiveTexture(GL_TEXTURE0 + kPartUnit);
    glBindTexture(GL_TEXTURE_BUFFER, partTexture);
    // Unit 0 is left active, as BindSlots leaves it.
    glActiveTexture(GL_TEXTURE0);
    // Six indices a part. count is at most kMaxParts, the number of quads the index buffer holds.
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    WaitUntilDrawn();
    glSeconds += SecondsSince(start);
}
