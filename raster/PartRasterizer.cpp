/*
 * Rasterizes a scene's parts (each a palette-tinted picture, scaled and rotated about its hot
 * spot) into RGBA bytes or floating-point light. Each pixel keeps its composition as eight floats,
 * min(M, C + A d), which starts at the identity; parts are prepended from the last to the first,
 * and a pixel whose result no longer depends on what lies beneath is finished so that later parts
 * skip it. Rows are grouped into strips dealt round-robin to threads, and each thread draws and
 * applies only its own strips, so pixel state needs no lock; the stamp cache is guarded by
 * stampLock. ApplyStrips returns each applied pixel to the identity and sets its open bit again,
 * which lets PrepareState keep the buffers between draws of the same size.
 */
#include "raster/PartRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// Four channels at once (GCC and Clang vector extension).
using Float4 = float __attribute__((vector_size(16)));

// memcpy avoids requiring p to be 16-byte aligned; pixels sit at 8-float strides in a std::vector.
inline Float4 Load(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}

// Prepends a step (premultiplied colour c with coverage a in the fourth lane; a = 0
// adds) to the pixel's composition min(M, C + A d): M = min(M, C + A), C += A c,
// A *= 1 - a. True when the pixel becomes finished (then A is set to 0, which keeps
// its result): A below finishedBelow, or every C at least its M.
// Unbounded, nothing is clamped: M stays infinite and only A finishes a pixel.
template <bool unbounded> inline bool Prepend(float* pixel, Float4 colour, float finishedBelow)
{
    // Lanes 0..2 of cA are C and lane 3 is A; the step's own coverage is colour[3].
    const Float4 cA = Load(pixel + 4);
    const float a = cA[3];
    const Float4 keep = {1.0f, 1.0f, 1.0f, 1.0f - colour[3]};
    const Float4 rgb = {colour[0], colour[1], colour[2], 0.0f};
    // Worked: from the identity (C = 0, A = 1), red 0.4 with coverage 0.5 gives C = 0.4, A = 0.5;
    // prepending red 0.2 with coverage 1 then adds 0.5 × 0.2 to C and leaves A at 0.
    Float4 next = cA * keep + rgb * a;
    if constexpr (unbounded) {
        const bool finished = next[3] < finishedBelow;
        if (finished)
            next[3] = 0.0f;
        Store(pixel + 4, next);
        return finished;
    } else {
        const Float4 m = Load(pixel);
        // C + A is the composition of a destination clamped at 1, so min(M, C + A) folds this
        // step's clamp into M; it uses C and A as they were before this step.
        const Float4 reach = cA + a;
        const Float4 minimum = reach < m ? reach : m;
        // Once every channel of C is at least its bound, the min yields M whatever d is, so
        // nothing beneath can change the pixel.
        const bool finished =
            next[3] < finishedBelow || (next[0] >= minimum[0] && next[1] >= minimum[1] && next[2] >= minimum[2]);
        if (finished)
            next[3] = 0.0f;
        Store(pixel, minimum);
        Store(pixel + 4, next);
        return finished;
    }
}

// A coordinate as a whole number, truncated, kept within a pixel or two of 0..size so
// that far-off or enormous parts convert safely.
inline int Whole(float value, int size)
{
    // A NaN would make the conversion to int undefined.
    if (std::isnan(value))
        return 0;
    // The clamp keeps the cast in int range; truncation goes toward zero, so -2.7 becomes -2.
    return static_cast<int>(std::clamp(value, -2.0f, static_cast<float>(size) + 2.0f));
}

} // namespace

PartRasterizer::PartRasterizer(int threadCount)
{
    // hardware_concurrency may report 0; the clamp below lifts that to 1.
    if (threadCount <= 0)
        threadCount = static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threadCount, 1, 64);
}

void PartRasterizer::SetPicture(int32_t index, const uint8_t* texels, int width, int height, float hotX, float hotY,
                                bool additive)
{
    // Negative indices are ignored and leave the set unchanged.
    if (index < 0)
        return;
    {
        // Stamps are built from pictures by index, so any change drops every cached one to keep
        // them from going stale.
        std::lock_guard<std::mutex> lock(stampLock);
        stamps.clear();
    }
    // Slots grown in between stay default Picture values.
    if (static_cast<size_t>(index) >= pictures.size())
        pictures.resize(static_cast<size_t>(index) + 1);
    Picture& p = pictures[static_cast<size_t>(index)];
    // Reset first, so a null or empty picture leaves this slot without the previous picture and
    // without present set.
    p = Picture{};
    if (!texels || width <= 0 || height <= 0)
        return;
    p.texels = RasterPicture(texels, width, height);
    p.width = static_cast<float>(width);
    p.height = static_cast<float>(height);
    p.hotX = hotX;
    p.hotY = hotY;
    p.additive = additive;
    // DrawStripsAs compares longerSide times the on-screen size with one pixel to choose between a
    // quad and a sub-pixel splat.
    p.longerSide = std::max(p.width, p.height);
    // reach is the distance from the hot spot to the farthest corner, which bounds the picture at
    // any angle; for 32 x 16 with its hot spot at (4, 8): farX 28, farY 8, reach √848 ≈ 29.1.
    const float farX = std::max(hotX, p.width - hotX), farY = std::max(hotY, p.height - hotY);
    p.reach = std::sqrt(farX * farX + farY * farY);
    // Offset from the hot spot to the picture's centre, used to place parts smaller than a pixel.
    p.centreX = p.width * 0.5f - hotX;
    p.centreY = p.height * 0.5f - hotY;
    p.present = true;
}

void PartRasterizer::ForgetPictures()
{
    // Both are cleared under the lock, as StampFor reads pictures while holding it.
    std::lock_guard<std::mutex> lock(stampLock);
    stamps.clear();
    pictures.clear();
}

void PartRasterizer::PrepareState(int width, int height)
{
    // Same size: the buffers are kept, since ApplyStrips leaves every pixel it applied at the
    // identity with its open bit set.
    if (width == stateWidth && height == stateHeight)
        return;
    stateWidth = width;
    stateHeight = height;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Every pixel starts as the identity: min(infinity, 0 + 1 d).
    accumulated.resize(pixelCount * 8);
    // Each pixel is eight floats: M in 0..3, then C in 4..6 and A in 7.
    for (size_t i = 0; i < pixelCount; ++i) {
        float* pixel = accumulated.data() + i * 8;
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = HUGE_VALF;
        pixel[4] = pixel[5] = pixel[6] = 0.0f;
        pixel[7] = 1.0f;
    }
    // One open bit per pixel, rows padded to 64-bit words; width 100 gives two words a row, the
    // second masked to (1 << 36) - 1.
    const int wordsAcross = (width + 63) / 64;
    openPixels.assign(static_cast<size_t>(wordsAcross) * static_cast<size_t>(height), ~uint64_t{0});
    // The bits past the last column stay clear.
    if (width % 64 != 0)
        for (int y = 0; y < height; ++y)
            openPixels[static_cast<size_t>(y) * static_cast<size_t>(wordsAcross) +
                       static_cast<size_t>(wordsAcross - 1)] = (uint64_t{1} << (width % 64)) - 1;
    // Same layout as openPixels, nothing reached yet.
    reachedPixels.assign(openPixels.size(), 0);
}

void PartRasterizer::Draw(std::vector<uint8_t>& rgba, const RasterScene& scene, int width, int height, float zoom,
                          float shiftX, float shiftY, const Progress& progress)
{
    // Negative sizes draw nothing.
    width = std::max(width, 0);
    height = std::max(height, 0);
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Every destination starts at 0, so each pixel is its composition over black; ApplyStrips
    // writes alpha 255.
    rgba.assign(pixelCount * 4, 0);
    // Every pixel is laid down at the end, so which ones were reached need not be kept.
    Accumulate(scene, width, height, zoom, shiftX, shiftY, false, false, rgba.data(), nullptr, nullptr, progress);
}

void PartRasterizer::DrawOver(uint8_t* rgba, const RasterScene& scene, int width, int height, float zoom, float shiftX,
                              float shiftY, std::vector<uint8_t>* changedRows, const Progress& progress)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // One flag a row, set by ApplyStrips where any pixel was rewritten.
    if (changedRows)
        changedRows->assign(static_cast<size_t>(height), 0);
    uint8_t* changed = changedRows ? changedRows->data() : nullptr;
    // With reached tracking, only pixels some part touched are rewritten; the others keep their
    // bytes.
    Accumulate(scene, width, height, zoom, shiftX, shiftY, false, true, rgba, nullptr, changed, progress);
}

void PartRasterizer::DrawLight(std::vector<float>& rgb, const RasterScene& scene, int width, int height, float zoom,
                               float shiftX, float shiftY, const Progress& progress)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Pixels no part reaches stay black.
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0.0f);
    // unbounded: nothing clamps, and ApplyStrips copies C into the floats instead of bytes.
    Accumulate(scene, width, height, zoom, shiftX, shiftY, true, false, nullptr, rgb.data(), nullptr, progress);
}

void PartRasterizer::Accumulate(const RasterScene& scene, int width, int height, float zoom, float shiftX, float shiftY,
                                bool unbounded, bool trackReached, uint8_t* rgba, float* light, uint8_t* changed,
                                const Progress& progress)
{
    PrepareState(width, height);
    // The palette is scaled to 0..1 once per draw; parts index it by colour.
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<float>(scene.palette[i].r) / 255.0f;
        palette[i][1] = static_cast<float>(scene.palette[i].g) / 255.0f;
        palette[i][2] = static_cast<float>(scene.palette[i].b) / 255.0f;
    }
    // No more threads than there are strips to share.
    const int strips = (height + stripRows - 1) / stripRows;
    // Were stripRows 16, a height of 100 would make 7 strips, so at most 7 threads.
    const int used = std::max(1, std::min(threads, strips));
    // One owner more than there are strips; every entry follows the same round-robin rule.
    stripOwners.resize(static_cast<size_t>(strips) + 1);
    for (int strip = 0; strip <= strips; ++strip)
        stripOwners[static_cast<size_t>(strip)] = static_cast<uint8_t>(strip % used);
    // The unbounded mode has its own finishing threshold, since only A can finish a pixel there.
    const Framing f{accumulated.data(),
                    openPixels.data(),
                    trackReached ? reachedPixels.data() : nullptr,
                    (width + 63) / 64,
                    width,
                    height,
                    zoom,
                    shiftX,
                    shiftY,
                    scene.originX,
                    scene.originY,
                    scene.partScale,
                    unbounded,
                    unbounded ? finishedUnboundedBelow : finishedBelow,
                    used,
                    stripOwners.data(),
                    scene.parts,
                    std::max(scene.count, 0)};
    // Strips whose thread cannot be started are drawn by this one.
    std::vector<std::thread> workers;
    // Thread numbers whose std::thread failed to start.
    std::vector<int> leftOver;
    for (int t = 1; t < used; ++t) {
        try {
            // The lambda holds f by reference; f outlives it, as every worker is joined before
            // Accumulate returns.
            workers.emplace_back([this, &f, t, rgba, light, changed] {
                // Only thread 0 reports progress; the others get an empty Progress. Each thread
                // applies right after drawing, as no other thread touches its rows.
                DrawStrips(f, t, {});
                ApplyStrips(f, t, rgba, light, changed);
            });
        } catch (const std::system_error&) {
            leftOver.push_back(t);
        }
    }
    // The calling thread draws thread 0's strips itself.
    DrawStrips(f, 0, progress);
    ApplyStrips(f, 0, rgba, light, changed);
    // Strips whose thread failed to start are drawn and applied in turn here.
    for (int t : leftOver) {
        DrawStrips(f, t, {});
        ApplyStrips(f, t, rgba, light, changed);
    }
    for (std::thread& worker : workers)
        worker.join();
}

// Turns each owned row's compositions into output, then returns those pixels to the identity and
// sets their open bits, so the next Accumulate starts fresh.
void PartRasterizer::ApplyStrips(const Framing& f, int thread, uint8_t* rgba, float* light, uint8_t* changed)
{
    // min(infinity, 0 + 1 d): the identity.
    const Float4 identityM = {HUGE_VALF, HUGE_VALF, HUGE_VALF, HUGE_VALF};
    const Float4 identityCA = {0.0f, 0.0f, 0.0f, 1.0f};
    const size_t across = static_cast<size_t>(f.wordsAcross);
    // Without the reached bits, every pixel of the row, the bits past the last column clear.
    std::vector<uint64_t> everyPixel(across, ~uint64_t{0});
    if (f.width % 64 != 0)
        everyPixel[across - 1] = (uint64_t{1} << (f.width % 64)) - 1;
    for (int row = 0; row < f.height; ++row) {
        if (!OwnsRow(f, row, thread))
            continue;
        // Reached bits are consumed: cleared here so the next DrawOver starts with none.
        uint64_t* reached = f.reached ? f.reached + static_cast<size_t>(row) * across : nullptr;
        uint64_t* open = f.open + static_cast<size_t>(row) * across;
        bool any = false;
        for (size_t word = 0; word < across; ++word) {
            uint64_t bits = everyPixel[word];
            if (f.reached) {
                bits = reached[word];
                if (!bits)
                    continue;
                reached[word] = 0;
            }
            any = true;
            // Pixels finished during this draw become open again.
            open[word] |= bits;
            while (bits) {
                // The lowest set bit gives the column within the word; bits &= bits - 1 then
                // clears it.
                const size_t index = static_cast<size_t>(row) * static_cast<size_t>(f.width) + word * 64 +
                                     static_cast<size_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                float* pixel = f.pixels + index * 8;
                if (light) {
                    // The light over black: C, unclamped.
                    for (size_t c = 0; c < 3; ++c)
                        light[index * 3 + c] = pixel[4 + c];
                } else {
                    // The existing bytes are the destination d the composition is applied to.
                    uint8_t* out = rgba + index * 4;
                    // The composition applied to the pixel: min(M, C + A d), clamped as
                    // the target clamps it.
                    const Float4 m = Load(pixel), cA = Load(pixel + 4);
                    const Float4 d = {static_cast<float>(out[0]), static_cast<float>(out[1]),
                                      static_cast<float>(out[2]), 0.0f};
                    // C = 0.2, A = 0.5 over d = 255 gives 0.2 + 0.5 = 0.7; with M infinite that
                    // stays, and 0.7 × 255 + 0.5 = 179 after truncation.
                    const Float4 composed = cA + cA[3] * (1.0f / 255.0f) * d;
                    Float4 result = composed < m ? composed : m;
                    // Upper clamp at 1, as the 8-bit target allows no more.
                    result = result < 1.0f ? result : Float4{1.0f, 1.0f, 1.0f, 1.0f};
                    // Adding 0.5 before truncation rounds to the nearest byte.
                    result = result * 255.0f + 0.5f;
                    for (size_t c = 0; c < 3; ++c)
                        out[c] = static_cast<uint8_t>(result[c]);
                    // The output is always opaque.
                    out[3] = 255;
                }
                Store(pixel, identityM);
                Store(pixel + 4, identityCA);
            }
        }
        // Marks the row when any of its words held pixels to apply.
        if (any && changed)
            changed[row] = 1;
    }
}

// True when any open pixel in the box lies in a row this thread owns; rows of other threads are
// skipped, as their bits are theirs to change.
bool PartRasterizer::AnyOpen(const Framing& f, int top, int bottom, int left, int right, int thread)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, f.height - 1);
    left = std::max(left, 0);
    right = std::min(right, f.width - 1);
    if (top > bottom || left > right)
        return false;
    const int firstWord = left / 64, lastWord = right / 64;
    const uint64_t firstMask = ~uint64_t{0} << (left % 64);
    // For right 69: right % 64 is 5, and ~0 >> 58 keeps the low six bits, columns 64..69.
    const uint64_t lastMask = ~uint64_t{0} >> (63 - right % 64);
    for (int row = top; row <= bottom; ++row) {
        if (!OwnsRow(f, row, thread))
            continue;
        const uint64_t* words = f.open + static_cast<size_t>(row) * static_cast<size_t>(f.wordsAcross);
        for (int word = firstWord; word <= lastWord; ++word) {
            uint64_t bits = words[word];
            if (word == firstWord)
                bits &= firstMask;
            if (word == lastWord)
                bits &= lastMask;
            if (bits)
                return true;
        }
    }
    return false;
}

// Chooses the template once per call, so each pixel step tests no mode flag.
void PartRasterizer::DrawStrips(const Framing& f, int thread, const Progress& progress) const
{
    if (f.unbounded)
        DrawStripsAs<true>(f, thread, progress);
    else
        DrawStripsAs<false>(f, thread, progress);
}

template <bool unbounded>
void PartRasterizer::DrawStripsAs(const Framing& f, int thread, const Progress& progress) const
{
    const int32_t count = f.count;
    const PART* items = f.parts;
    const int32_t pictureCount = static_cast<int32_t>(pictures.size());
    const float width = static_cast<float>(f.width), height = static_cast<float>(f.height);
    // One remembered stamp per picture, local to this call and so to this thread, sparing most
    // StampFor calls and their lock.
    std::vector<LastStamp> last(pictures.size());
    // From the last part back: each pixel's composition takes the earlier steps in front.
    for (int32_t i = count - 1; i >= 0; --i) {
        // Progress runs from 0 up, reported every progressParts parts.
        if (progress && (count - 1 - i) % progressParts == 0)
            progress(static_cast<double>(count - 1 - i) / count);
        const PART& part = items[i];
        // Parts with an out-of-range picture or palette index are skipped.
        if (part.picture < 0 || part.picture >= pictureCount || part.color < 0 || part.color > 255)
            continue;
        const Picture& picture = pictures[static_cast<size_t>(part.picture)];
        if (!picture.present)
            continue;
        // size is screen pixels per picture pixel.
        const float scale = part.scale * f.partScale;
        const float size = std::fabs(scale) * f.zoom;
        // A size that is no number has nothing to draw.
        if (!(size >= 0))
            continue;
        const float x = part.x + f.originX, y = part.y + f.originY;
        // At least a pixel across on its longer side: drawn as a textured quad.
        if (picture.longerSide * size >= 1.0f) {
            const float reach = picture.reach * size;
            const float cx = f.zoom * x + f.shiftX, cy = f.zoom * y + f.shiftY;
            // Culled when the circle of radius reach about the hot spot misses the image, or when
            // no pixel in its box, widened by one, is open in this thread's rows.
            if (!(cx + reach >= 0 && cx - reach <= width && cy + reach >= 0 && cy - reach <= height) ||
                !AnyOpen(f, Whole(cy - reach, f.height) - 1, Whole(cy + reach, f.height) + 1,
                         Whole(cx - reach, f.width) - 1, Whole(cx + reach, f.width) + 1, thread))
                continue;
            DrawQuad<unbounded>(f, thread, part.picture, palette[part.color], x, y, part.angle, scale, last);
            continue;
        }
        // Smaller than a pixel: the average texel over the four pixels about the centre.
        float centreX = x, centreY = y;
        // The hot spot need not be the centre; the offset is rotated and scaled like the part.
        if (picture.centreX != 0 || picture.centreY != 0) {
            const float c = std::cos(part.angle), s = std::sin(part.angle);
            centreX += (picture.centreX * c - picture.centreY * s) * scale;
            centreY += (picture.centreX * s + picture.centreY * c) * scale;
        }
        // Subtracting 0.5 puts pixel centres at whole numbers, so floor gives the upper-left of
        // the four pixels.
        const float px = f.zoom * centreX + f.shiftX - 0.5f, py = f.zoom * centreY + f.shiftY - 0.5f;
        if (!(px > -1.0f && px < width && py > -1.0f && py < height))
            continue;
        const float left = std::floor(px), top = std::floor(py);
        const int column = static_cast<int>(left), row = static_cast<int>(top);
        // Each of the two rows is drawn only by the thread owning it.
        const bool upper = row >= 0 && OwnsRow(f, row, thread);
        const bool lower = row + 1 < f.height && OwnsRow(f, row + 1, thread);
        if (!upper && !lower)
            continue;
        // At px 3.25, py 7.5: column 3, row 7, fx 0.25, fy 0.5; weights 0.375 and 0.125 in row 7,
        // the same in row 8.
        const float fx = px - left, fy = py - top;
        // The part's area in screen pixels, below 1 here, serves as its coverage.
        const float area = picture.width * picture.height * size * size;
        const float* average = picture.texels.Average();
        const float* tint = palette[part.color];
        // Additive pictures carry coverage 0, so A is untouched and colour only adds.
        const Float4 colour = {average[0] * tint[0] * area, average[1] * tint[1] * area, average[2] * tint[2] * area,
                               picture.additive ? 0.0f : average[3] * area};
        for (int dy = 0; dy < 2; ++dy) {
            if (!(dy ? lower : upper))
                continue;
            const int pixelRow = row + dy;
            const float wy = dy ? fy : 1.0f - fy;
            for (int dx = 0; dx < 2; ++dx) {
                const int pixelColumn = column + dx;
                if (pixelColumn < 0 || pixelColumn >= f.width)
                    continue;
                float* pixel = f.pixels + (static_cast<size_t>(pixelRow) * static_cast<size_t>(f.width) +
                                           static_cast<size_t>(pixelColumn)) *
                                              8;
                // A of 0 means the pixel is finished.
                if (pixel[7] == 0.0f)
                    continue;
                // Recorded as reached before the step, so ApplyStrips applies and resets it.
                Reach(f, pixelColumn, pixelRow);
                if (Prepend<unbounded>(pixel, colour * (wy * (dx ? fx : 1.0f - fx)), f.finishedBelow))
                    Finish(f, pixelColumn, pixelRow);
            }
        }
    }
    // Thread 0 reports completion once its strips are done.
    if (progress)
        progress(1.0);
}

// Returns the cached blend of mip levels for a picture at a quantized level of detail, building it
// on first request.
const PartRasterizer::Stamp* PartRasterizer::StampFor(int32_t index, int steps) const
{
    std::lock_guard<std::mutex> lock(stampLock);
    // operator[] inserts an empty slot on first request; the lock is held while the stamp is
    // built, so other threads asking then wait.
    std::unique_ptr<Stamp>& made = stamps[{index, steps}];
    if (made)
        return made.get();
    const RasterPicture& texels = pictures[static_cast<size_t>(index)].texels;
    // Were stampSteps 4, steps 9 would give level 2 with fraction 0.25 towards level 3.
    const int level = steps / stampSteps;
    const float fraction = static_cast<float>(steps % stampSteps) / stampSteps;
    auto stamp = std::make_unique<Stamp>();
    const int w = texels.LevelWidth(level), h = texels.LevelHeight(level);
    stamp->width = w;
    stamp->height = h;
    // One texel of border on every side, so bilinear reads near the edges need no bounds checks.
    const int stride = w + 2;
    stamp->texels.resize(static_cast<size_t>(stride) * static_cast<size_t>(h + 2) * 4);
    for (int y = -1; y <= h; ++y) {
        for (int x = -1; x <= w; ++x) {
            // The edge texel repeats outside the level, as clamping to the edge gives.
            const float u = (static_cast<float>(std::clamp(x, 0, w - 1)) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(std::clamp(y, 0, h - 1)) + 0.5f) / static_cast<float>(h);
            float fine[4], coarse[4];
            texels.Sample(level, u, v, fine);
            texels.Sample(level + 1, u, v, coarse);
            float* to = stamp->texels.data() +
                        (static_cast<size_t>(y + 1) * static_cast<size_t>(stride) + static_cast<size_t>(x + 1)) * 4;
            // Linear blend between the two levels by the fraction.
            for (int c = 0; c < 4; ++c)
                to[c] = fine[c] + (coarse[c] - fine[c]) * fraction;
        }
    }
    made = std::move(stamp);
    return made.get();
}

// Draws a part at least a pixel across: finds its corners on screen, inverts the mapping to
// texture u and v, and steps across its open pixels in this thread's strips.
template <bool unbounded>
void PartRasterizer::DrawQuad(const Framing& f, int thread, int32_t index, const float tint[3], float x, float y,
                              float angle, float scale, std::vector<LastStamp>& lastStamps) const
{
    const Picture& picture = pictures[static_cast<size_t>(index)];
    // The corners as the sprite places them, then the zoom transform.
    const float a1 = -picture.hotX * scale, b1 = -picture.hotY * scale;
    const float a2 = (picture.width - picture.hotX) * scale, b2 = (picture.height - picture.hotY) * scale;
    float c = 1.0f, s = 0.0f;
    if (angle != 0) {
        c = std::cos(angle);
        s = std::sin(angle);
    }
    // Corner 0 is the picture's texel origin, 1 lies along its width and 3 along its height.
    const float x0 = f.zoom * (a1 * c - b1 * s + x) + f.shiftX, y0 = f.zoom * (a1 * s + b1 * c + y) + f.shiftY;
    const float x1 = f.zoom * (a2 * c - b1 * s + x) + f.shiftX, y1 = f.zoom * (a2 * s + b1 * c + y) + f.shiftY;
    const float x3 = f.zoom * (a1 * c - b2 * s + x) + f.shiftX, y3 = f.zoom * (a1 * s + b2 * c + y) + f.shiftY;
    // Edges along u (corner 0 to 1) and v (corner 0 to 3).
    const float ux = x1 - x0, uy = y1 - y0, vx = x3 - x0, vy = y3 - y0;
    // u = ((px - x0) vy - (py - y0) vx) / det, v = (ux (py - y0) - uy (px - x0)) / det.
    float duX, duY, dvX, dvY;
    // The inverse of the corner edges maps a screen step to steps in u and v.
    const float det = ux * vy - uy * vx;
    if (std::isfinite(det)) {
        // A near-zero or NaN determinant means a degenerate quad with no pixels to draw.
        if (!(std::fabs(det) > 1e-12f))
            return;
        const float inv = 1.0f / det;
        duX = vy * inv;
        duY = -vx * inv;
        dvX = -uy * inv;
        dvY = ux * inv;
    } else {
        // A part some 10^19 pixels a side or larger (the greatest zoom and part size of the
        // view reach 10^21): its area overflows a float, its steps per pixel do not.
        const double wide = static_cast<double>(ux) * vy - static_cast<double>(uy) * vx;
        // Still not finite in double, or zero: nothing is drawn.
        if (!std::isfinite(wide) || wide == 0)
            return;
        duX = static_cast<float>(vy / wide);
        duY = static_cast<float>(-vx / wide);
        dvX = static_cast<float>(-uy / wide);
        dvY = static_cast<float>(ux / wide);
    }
    // Corner 2, opposite corner 0, completes the parallelogram.
    const float x2 = x1 + vx, y2 = y1 + vy;
    const float top = std::min(std::min(y0, y1), std::min(y2, y3));
    const float bottom = std::max(std::max(y0, y1), std::max(y2, y3));
    const float leftmost = std::min(std::min(x0, x1), std::min(x2, x3));
    const float rightmost = std::max(std::max(x0, x1), std::max(x2, x3));
    // The pixels whose centres may lie inside.
    const int firstRow = std::max(0, Whole(std::ceil(top - 0.5f), f.height));
    const int lastRow = std::min(f.height - 1, Whole(std::floor(bottom - 0.5f), f.height));
    const int firstColumn = std::max(0, Whole(std::ceil(leftmost - 0.5f), f.width));
    const int lastColumn = std::min(f.width - 1, Whole(std::floor(rightmost - 0.5f), f.width));
    if (firstRow > lastRow)
        return;
    if (firstColumn > lastColumn)
        return;
    // Texels per pixel: the level of detail, as the sampler derives it; and when small on
    // screen, a cached blend of the two levels, sampled bilinearly. Found at the first
    // pixel drawn: most parts of a dense picture draw none.
    float lod = 0;
    const Stamp* stamp = nullptr;
    bool prepared = false;
    // Deferred until a pixel is drawn, sparing the logarithm and the stamp lookup for parts that
    // draw none.
    auto prepare = [&] {
        prepared = true;
        // Texels per pixel as a power of two: a quarter of a pixel per texel gives lod 2.
        lod = -std::log2(std::fabs(scale) * f.zoom);
        // Magnified, or NaN: no stamp, and SampleMipmapped receives this lod.
        if (!(lod > 0))
            return;
        // Capped at 30 levels and rounded to the nearest step.
        const int steps = static_cast<int>(std::min(lod, 30.0f) * stampSteps + 0.5f);
        const int level = steps / stampSteps;
        // A stamp is used only for a level that exists and fits within stampSide on both sides.
        if (level < picture.texels.Levels() && picture.texels.LevelWidth(level) <= stampSide &&
            picture.texels.LevelHeight(level) <= stampSide) {
            LastStamp& last = lastStamps[static_cast<size_t>(index)];
            // Reuses this thread's last stamp for the picture while the steps match.
            if (last.index != index || last.steps != steps) {
                last.index = index;
                last.steps = steps;
                last.stamp = StampFor(index, steps);
            }
            stamp = last.stamp;
        }
    };
    // The fourth lane scales sampled coverage: 1 keeps it, 0 makes the picture additive.
    const Float4 tint4 = {tint[0], tint[1], tint[2], picture.additive ? 0.0f : 1.0f};
    // Column 0's centre, measured from corner 0.
    const float px0 = 0.5f - x0;
    // Columns per unit of u and of v along a row; none where the row runs along an edge.
    const bool alongU = duX != 0, alongV = dvX != 0;
    const float perU = alongU ? 1.0f / duX : 0.0f, perV = alongV ? 1.0f / dvX : 0.0f;
    const float firstColumnF = static_cast<float>(firstColumn), lastColumnF = static_cast<float>(lastColumn);
    // Masks of the box's columns, in the same form as AnyOpen's.
    const int boxFirstWord = firstColumn / 64, boxLastWord = lastColumn / 64;
    const uint64_t boxFirstMask = ~uint64_t{0} << (firstColumn % 64);
    const uint64_t boxLastMask = ~uint64_t{0} >> (63 - lastColumn % 64);
    // Only strips this thread owns; others are left to their threads.
    for (int strip = firstRow / stripRows; strip <= lastRow / stripRows; ++strip) {
        if (f.owner[strip] != thread)
            continue;
        const int stripEnd = std::min(lastRow, strip * stripRows + stripRows - 1);
        for (int row = std::max(firstRow, strip * stripRows); row <= stripEnd; ++row) {
            const uint64_t* words = f.open + static_cast<size_t>(row) * static_cast<size_t>(f.wordsAcross);
            // Most rows of a dense picture are finished under the whole box: nothing to work out.
            bool anyOpen = false;
            // Any open pixel of the row inside the box's columns.
            for (int word = boxFirstWord; word <= boxLastWord && !anyOpen; ++word)
                anyOpen = (words[word] & (word == boxFirstWord ? boxFirstMask : ~uint64_t{0}) &
                           (word == boxLastWord ? boxLastMask : ~uint64_t{0})) != 0;
            if (!anyOpen)
                continue;
            const float py = static_cast<float>(row) + 0.5f - y0;
            // u and v at the centre of column 0 of the row, and their steps along it.
            const float u0 = px0 * duX + py * duY, v0 = px0 * dvX + py * dvY;
            // The columns where 0 <= u < 1 and 0 <= v < 1, widened by one to be safe.
            float from = firstColumnF, to = lastColumnF;
            // Where u crosses 0 and 1 along the row bounds the columns; outside them the row holds
            // none of the part.
            if (alongU) {
                // u0 -0.3, duX 0.1: perU 10, a 3, b 13, so columns 2 to 14 are searched.
                const float a = -u0 * perU, b = a + perU;
                from = std::max(from, std::min(a, b) - 1.0f);
                to = std::min(to, std::max(a, b) + 1.0f);
            } else if (u0 < 0 || u0 >= 1) {
                continue;
            }
            if (alongV) {
                const float a = -v0 * perV, b = a + perV;
                from = std::max(from, std::min(a, b) - 1.0f);
                to = std::min(to, std::max(a, b) + 1.0f);
            } else if (v0 < 0 || v0 >= 1) {
                continue;
            }
            // The bounds cross where the quad misses this row.
            if (from > to)
                continue;
            float* line = f.pixels + static_cast<size_t>(row) * static_cast<size_t>(f.width) * 8;
            // from is at least firstColumn, which is at least 0, so truncation floors.
            const int first = static_cast<int>(from), last = static_cast<int>(to);
            // Only the pixels not finished yet, by their bits.
            for (int word = first / 64; word <= last / 64; ++word) {
                // Only open pixels in from..to are visited; finished ones are never sampled.
                uint64_t bits = words[word];
                if (word == first / 64)
                    bits &= ~uint64_t{0} << (first % 64);
                if (word == last / 64)
                    bits &= ~uint64_t{0} >> (63 - last % 64);
                while (bits) {
                    const int column = word * 64 + __builtin_ctzll(bits);
                    bits &= bits - 1;
                    const float fc = static_cast<float>(column);
                    const float u = u0 + fc * duX, v = v0 + fc * dvX;
                    // The exact test; the widened bounds only narrow the search.
                    if (!(u >= 0 && u < 1 && v >= 0 && v < 1))
                        continue;
                    // Prepared once, at the first pixel actually inside.
                    if (!prepared)
                        prepare();
                    Float4 sampled;
                    if (stamp) {
                        // Texel centres at halves, one texel of border: tx >= 0.5, so truncation floors.
                        const float tx = u * static_cast<float>(stamp->width) + 0.5f;
                        const float ty = v * static_cast<float>(stamp->height) + 0.5f;
                        // Texel j's centre, u = (j + 0.5) / w, gives tx = j + 1, its slot past the
                        // border, with fx 0; u below 1 keeps ix + 1 within the border.
                        const int ix = static_cast<int>(tx), iy = static_cast<int>(ty);
                        const float fx = tx - static_cast<float>(ix), fy = ty - static_cast<float>(iy);
                        const size_t stride = static_cast<size_t>(stamp->width + 2) * 4;
                        const float* t =
                            stamp->texels.data() + static_cast<size_t>(iy) * stride + static_cast<size_t>(ix) * 4;
                        // The four neighbouring texels, blended bilinearly.
                        const Float4 a = Load(t), b = Load(t + 4), c0 = Load(t + stride), d = Load(t + stride + 4);
                        const Float4 upper = a + (b - a) * fx, lower = c0 + (d - c0) * fx;
                        sampled = upper + (lower - upper) * fy;
                    } else {
                        float texel[4];
                        // Without a stamp the picture is sampled at this lod directly.
                        picture.texels.SampleMipmapped(lod, u, v, texel);
                        sampled = Float4{texel[0], texel[1], texel[2], texel[3]};
                    }
                    Reach(f, column, row);
                    // Reached first, then prepended; a finished pixel is handed to Finish.
                    if (Prepend<unbounded>(line + static_cast<size_t>(column) * 8, sampled * tint4, f.finishedBelow))
                        Finish(f, column, row);
                }
            }
        }
    }
}
