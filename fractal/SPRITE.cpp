/*
 * Holds and regenerates the one fractal document. Generate reseeds the three streams and hands
 * over to Renew. Renew builds the transforms from the transform stream, then mutates them from the
 * mutation stream. It builds the palette from the palette stream, optionally resets the view and
 * the counters, and places the first generation into the NEXT buffer. Adopt and PutPictures change
 * the composition without touching the streams, and both also end by placing the first generation.
 * The twins list lets a picture index stand for another picture with its blend turned over, which
 * SourcePicture and DrawnAdditive read.
 */
#include "fractal/SPRITE.h"

#include <algorithm>
#include <cstdlib>

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/PartBuffers.h"
#include "fractal/SoundCue.h"
#include "registry/KIVO.h"
#include "drawing/gfxSprite.h"

SPRITE document;
HCHANNEL soundChannel = 0;
// -1 matches no pick of 0..5, so an empty history slot excludes nothing.
int32_t lastSounds[3] = {-1, -1, -1};

namespace {

constexpr double twoPi = 6.283185307179586;

} // namespace

void SPRITE::DeleteAt(int32_t position)
{
    if (position < 0 || position >= static_cast<int32_t>(objects.size()))
        return;
    // Erasing the entry destroys its unique_ptr, whose deleter frees the object with it.
    objects.erase(objects.begin() + position);
}

void SPRITE::Clear()
{
    while (!objects.empty())
        DeleteAt(0);
}

void SPRITE::Generate(uint8_t flags)
{
    ReseedStreams();
    Renew(flags, -1);
}

void SPRITE::Generate(uint8_t flags, const StreamSeeds& given)
{
    ReseedStreams(given);
    Renew(flags, -1);
}

void SPRITE::Generate(uint8_t flags, const StreamSeeds& given, int32_t pictures)
{
    ReseedStreams(given);
    // A negative count becomes 0 rather than the registry's count, so every transform then takes
    // picture 0.
    Renew(flags, std::max(pictures, 0));
}

void SPRITE::PutPictures(const int32_t (&pictures)[5], const std::vector<PictureTwin>& given)
{
    // Entries from transformCount on are left untouched, whatever the array holds for them.
    for (int32_t i = 0; i < transformCount && i < 5; ++i)
        transforms[i].picture = pictures[i];
    twins = given;
    PlaceFirstGeneration();
}

void SPRITE::Renew(uint8_t flags, int32_t pictures)
{
    if (flags & GEN_TRANSFORMS) {
        // Copied only when the transforms are rebuilt, so a palette-only renewal leaves these
        // naming the transforms still shown.
        seeds.transform = lastStreamSeeds.transform;
        seeds.mutation = lastStreamSeeds.mutation;
        // MutateTransforms indexes transforms below transformCount, so it must follow
        // BuildTransforms.
        BuildTransforms(pictures >= 0 ? pictures : registry ? registry->GraphicsCount() : 0);
        MutateTransforms();
        varied = false;
        twins.clear();
    }
    if (flags & GEN_PALETTE) {
        seeds.palette = lastStreamSeeds.palette;
        BuildPalette();
    }
    if (flags & GEN_RESET)
        Reset();
    // Runs on every renewal, even with no flag set, so NEXT always restarts from the current
    // transforms.
    PlaceFirstGeneration();
    // Only a new set of transforms plays a sound; a new palette alone stays silent.
    if (flags & GEN_TRANSFORMS)
        PlayCompositionSound();
}

void SPRITE::Reset()
{
    generationsDone = 0;
    generationsBegun = 0;
    autoLimit = 20000;
    // The view starts at half the window scale; autoMode 1 lets it fit itself from there.
    zoom = WindowScale() * 0.5;
    panX = panY = 0;
    bufferSelector = 0;
    stepCursor = 0;
    renderCursor = 0;
    partScale = 1.0;
    autoMode = 1;
}

// The first generation: one part per transform, at twice its scale.
void SPRITE::PlaceFirstGeneration()
{
    // If the buffer cannot be allocated for transformCount parts, NEXT is emptied instead of being
    // partly filled.
    if (AllocateBuffer(NEXT, transformCount)) {
        for (int32_t i = 0; i < transformCount; ++i) {
            const PART& t = transforms[i];
            AppendPart(NEXT, t.x, t.y, t.picture, t.angle, t.scale * 2.0f, 0);
        }
    } else {
        ClearBuffer(NEXT);
    }
}

int32_t SPRITE::SourcePicture(int32_t picture) const
{
    // A linear search in which the first twin with this index wins.
    for (const PictureTwin& twin : twins)
        if (twin.index == picture)
            return twin.source;
    return picture;
}

bool SPRITE::DrawnAdditive(int32_t picture) const
{
    const int32_t source = SourcePicture(picture);
    const KIVO_GRAPHICS* graphics = registry ? registry->GetGraphics(source) : nullptr;
    if (!graphics || !graphics->sprite)
        return false;
    const bool additive = (graphics->sprite->quad.blend & BLEND_ALPHA) == 0;
    // A twin turns its source's blend over: a source drawn alpha-blended gives a twin drawn
    // additive.
    return source == picture ? additive : !additive;
}

CompositionGenome SPRITE::Genome() const
{
    CompositionGenome genome;
    genome.count = transformCount;
    // All five slots are copied, including those at or past count.
    for (int i = 0; i < 5; ++i)
        genome.transforms[i] = transforms[i];
    for (int c = 0; c < 3; ++c) {
        genome.paletteStart[c] = paletteStart[c];
        genome.paletteStep[c] = paletteStep[c];
    }
    return genome;
}

void SPRITE::Adopt(const CompositionGenome& genome)
{
    transformCount = genome.count;
    for (int i = 0; i < 5; ++i) {
        transforms[i] = genome.transforms[i];
        // Colour is reset whatever the genome holds, and slots at or past count get picture -1 so
        // they stay unused.
        transforms[i].color = 0;
        if (i >= genome.count)
            transforms[i].picture = -1;
    }
    int32_t value[3], step[3];
    for (int c = 0; c < 3; ++c) {
        paletteStart[c] = value[c] = genome.paletteStart[c];
        paletteStep[c] = step[c] = genome.paletteStep[c];
    }
    // WalkPalette rewrites value and step, so it runs on copies and paletteStart/paletteStep keep
    // the genome's starting values.
    WalkPalette(palette, value, step);
    paletteShift = 0;
    varied = true;
    Reset();
    PlaceFirstGeneration();
}

void SPRITE::BuildTransforms(int32_t pictures)
{
    pictureCount = pictures;
    for (PART& t : transforms)
        t.picture = -1;
    // RandomDraw with n = 3 gives 0..3, so there are 2..5 transforms.
    transformCount = RandomDraw(transformStream, 3) + 2;
    for (int32_t i = 0; i < transformCount; ++i) {
        PART& t = transforms[i];
        // With one picture or none no draw is made, which shifts every later draw of the stream;
        // this is why the picture count is part of what reproduces a composition.
        t.picture = pictures <= 1 ? 0 : RandomDraw(transformStream, pictures - 1);
        t.x = static_cast<float>(RandomDraw(transformStream, 900) - 450);
        t.y = static_cast<float>(RandomDraw(transformStream, 900) - 450);
        int32_t division;
        // A nonzero draw gives a division of 2..16; a zero draw gives 32 or 64 steps round the
        // circle.
        if (RandomDraw(transformStream, 3) != 0)
            division = RandomDraw(transformStream, 14) + 2;
        else
            division = RandomDraw(transformStream, 1) == 0 ? 32 : 64;
        int32_t k = RandomDraw(transformStream, division - 1);
        // The angle is k steps of a full turn: division 8 and k 3 give 3π/4, about 2.356.
        t.angle = static_cast<float>(k * twoPi / division);
        // 0..15 hundredths above 0.5 give a scale of 0.5..0.65.
        t.scale = static_cast<float>(RandomDraw(transformStream, 15) * 0.01 + 0.5);
        t.color = 0;
    }
}

void SPRITE::MutateTransforms()
{
    // 0..6 mutations; each draws its kind only once its target and source differ.
    int32_t mutations = RandomDraw(mutationStream, 6);
    for (int32_t m = 0; m < mutations; ++m) {
        int32_t target = RandomDraw(mutationStream, transformCount - 1);
        int32_t source = RandomDraw(mutationStream, transformCount - 1);
        // A self-copy is skipped, but its two draws are still consumed.
        if (target == source)
            continue;
        PART& to = transforms[target];
        const PART& from = transforms[source];
        switch (RandomDraw(mutationStream, 8)) {
        case 0:
            to.picture = from.picture;
            break;
        case 1:
            to.x = from.x;
            break;
        case 2:
            to.y = from.y;
            break;
        case 3:
            to.angle = from.angle;
            break;
        case 4:
            to.scale = from.scale;
            break;
        case 5:
            to.x = -from.x;
            break;
        case 6:
            to.y = -from.y;
            break;
        case 7:
            to.angle = -from.angle;
            break;
        // Only a draw of 8 lands here, doubling the source's x into the target.
        default:
            to.x = 2.0f * from.x;
            break;
        }
    }
}

void SPRITE::BuildPalette()
{
    int32_t value[3];
    int32_t step[3];
    // Start values 0..255 per channel.
    for (int32_t& v : value)
        v = RandomDraw(paletteStream, 255);
    // Too slow a walk would give a nearly flat palette.
    do {
        // Steps -24..24; all three are redrawn while their total magnitude is under 24, e.g. 5,
        // -3, 2 totals 10 and is redrawn.
        for (int32_t& s : step)
            s = RandomDraw(paletteStream, 48) - 24;
    } while (std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]) < 24);
    for (int c = 0; c < 3; ++c) {
        paletteStart[c] = value[c];
        paletteStep[c] = step[c];
    }
    // Copies again, so the stored starts and steps keep their initial values.
    WalkPalette(palette, value, step);
    paletteShift = 0;
}

void SPRITE::WalkPalette(PALETTE_ENTRY (&palette)[256], int32_t (&value)[3], int32_t (&step)[3])
{
    for (PALETTE_ENTRY& entry : palette) {
        for (int c = 0; c < 3; ++c) {
            // The start value is not itself an entry; entry 0 is already one step on.
            value[c] += step[c];
            if (value[c] < 40) {
                // Reflects at 40: 30 becomes 50 and the step turns round. With starts in 0..255
                // and steps within ±24, every entry ends in 40..255.
                value[c] = 80 - value[c];
                step[c] = -step[c];
            }
            if (value[c] > 255) {
                // Reflects at 255: 260 becomes 250.
                value[c] = 510 - value[c];
                step[c] = -step[c];
            }
        }
        entry.r = value[0];
        entry.g = value[1];
        entry.b = value[2];
    }
}

void SPRITE::PlayCompositionSound()
{
    int32_t pick = lastSounds[0];
    do {
        // Six sounds with three excluded leaves three to pick from; the loop redraws until it hits
        // one.
        pick = RuntimeRandom(6);
    } while (pick == lastSounds[0] || pick == lastSounds[1] || pick == lastSounds[2]);
    // Marked as a composition sound, so it replaces the composition sound still playing.
    QueueSound(effectCompositions[pick], 80, true);
    // Shifts the history so that it stays newest first.
    lastSounds[2] = lastSounds[1];
    lastSounds[1] = lastSounds[0];
    lastSounds[0] = pick;
}

void ResetScene()
{
    // The document's composition is kept; only the scene objects, the document's objects and the
    // frame timers are cleared.
    if (registry)
        registry->RemoveAllObjects(false);
    document.Clear();
    frameTime = 0;
    nextKeyTime = 0;
    infoUntil = 0;
}
