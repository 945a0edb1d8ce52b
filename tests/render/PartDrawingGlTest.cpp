#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/App.h"
#include "app/ProgramWorld.h"
#include "fractal/BeginGeneration.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "engine/sdl/SdlEngine.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "render/PartDrawing.h"
#include "drawing/gfxSprite.h"
#include "tests/kit/DrawPartsWithSprites.h"
#include "tests/kit/RealEngine.h"
#include "tests/kit/TempFolder.h"

namespace {

constexpr int kSide = 128;
// The field of parts covers the target less this margin on each side.
constexpr int kMargin = 16;

// Parts drawn through the real engine into a kSide x kSide target, of a 16 x 16 picture
// white in its middle 8 x 8 pixels and clear around them: its average colour is a
// quarter white at a quarter coverage.
class PartDrawingGl : public ::testing::Test {
protected:
    TempFolder folder;
    ProgramWorld world{kSide, kSide};

    void SetUp() override
    {
        ASSERT_NE(RealEngine::engine, nullptr);
        ASSERT_TRUE(world.CreateTarget());
        std::vector<uint8_t> rgba(16 * 16 * 4, 0);
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                for (int c = 0; c < 4; ++c)
                    rgba[static_cast<size_t>((y * 16 + x) * 4 + c)] = 255;
        folder.WritePng("square.png", 16, 16, rgba);
        HTEXTURE texture = engine->Texture_Load("square.png", 0, true);
        ASSERT_NE(texture, 0u);
        KIVO_GRAPHICS* picture = registry->AddGraphics("square.png", texture, 0, 0, 16, 16, 0, 0, 0);
        ASSERT_NE(picture, nullptr);
        picture->sprite->SetHotSpot(8, 8);
        document.palette[0] = {255, 255, 255};
    }

    // Lays a lattice of n x n parts over every pixel of the field, each covering `area`
    // pixels, draws them at zoom 1 and gives the red channel of every pixel of the field.
    std::vector<int> DrawField(int perSide, double area, int blend)
    {
        registry->GetGraphics(0)->sprite->SetBlendMode(blend);
        const int field = kSide - 2 * kMargin;
        const int count = field * field * perSide * perSide;
        EXPECT_TRUE(AllocateBuffer(NEXT, count));
        for (int y = 0; y < field * perSide; ++y) {
            for (int x = 0; x < field * perSide; ++x) {
                // Off the lattice by a little, as grown parts are, and turned.
                const float jitter = 0.1f * static_cast<float>((x * 7 + y * 13) % 5) / 5.0f;
                AppendPart(NEXT, kMargin + (static_cast<float>(x) + 0.4f + jitter) / static_cast<float>(perSide),
                           kMargin + (static_cast<float>(y) + 0.4f + jitter) / static_cast<float>(perSide), 0,
                           static_cast<float>(x + y), 1.0f, 0);
            }
        }
        // The picture covers 256 pixels at scale 1.
        document.partScale = std::sqrt(area / 256.0);
        registry->originX = registry->originY = 0;
        renderCursor = 0;
        EXPECT_TRUE(engine->Gfx_BeginScene(renderTarget));
        engine->Gfx_Clear(0);
        DrawParts(nullptr, 1.0f);
        engine->Gfx_EndScene();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(engine->Target_ReadPixels(renderTarget, &rgba, &w, &h));
        std::vector<int> reds;
        for (int y = kMargin; y < kSide - kMargin; ++y)
            for (int x = kMargin; x < kSide - kMargin; ++x)
                reds.push_back(rgba[static_cast<size_t>((y * w + x) * 4)]);
        return reds;
    }
};

} // namespace

TEST_F(PartDrawingGl, ADenseFieldOfPartsUnderAPixelGivesTheLightItsAreaPredictsWithoutSpeckle)
{
    struct Case {
        const char* what;
        int perSide;
        double area;
        int blend;
    } cases[] = {
        {"four additive parts of a fifth of a pixel on each pixel", 2, 0.2, BLEND_ADDITIVE},
        {"nine additive parts of a tenth of a pixel on each pixel", 3, 0.1, BLEND_ADDITIVE},
        {"one alpha-blended part of half a pixel on each pixel", 1, 0.5, BLEND_ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> reds = DrawField(c.perSide, c.area, c.blend);
        // White times the picture's average (a quarter) times the area each part covers.
        const double predicted = 255.0 * 0.25 * c.area * c.perSide * c.perSide;
        double sum = 0;
        for (int red : reds)
            sum += red;
        const double mean = sum / static_cast<double>(reds.size());
        EXPECT_NEAR(mean, predicted, predicted * 0.05);
        int far = 0;
        for (int red : reds)
            far += std::abs(red - mean) > 0.2 * mean;
        EXPECT_EQ(far, 0) << "pixels a fifth or more off the mean, of " << reds.size();
    }
}

TEST_F(PartDrawingGl, APartUnderAPixelLightsThePixelUnderItsPositionByItsArea)
{
    // At zoom 2 the part at (10.25, 20.5) lies in pixel (20, 41). The picture's average
    // is a quarter white at a quarter coverage; the palette's colour 0 is white.
    struct Case {
        const char* what;
        int blend;
        double area;
    } cases[] = {
        {"a quarter pixel, alpha-blended", BLEND_ALPHA, 0.25},
        {"a quarter pixel, additive", BLEND_ADDITIVE, 0.25},
        {"a tenth of a pixel, turned", BLEND_ALPHA, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry->GetGraphics(0)->sprite->SetBlendMode(c.blend);
        ASSERT_TRUE(AllocateBuffer(NEXT, 1));
        AppendPart(NEXT, 10.25f, 20.5f, 0, 0.7f, 1.0f, 0);
        // 256 pixels at scale 1 and zoom 1, four times as many at zoom 2.
        document.partScale = std::sqrt(c.area / 1024.0);
        registry->originX = registry->originY = 0;
        renderCursor = 0;
        ASSERT_TRUE(engine->Gfx_BeginScene(renderTarget));
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, 2.0f, 2.0f);
        engine->Gfx_Clear(0);
        DrawParts(nullptr, 2.0f);
        engine->Gfx_EndScene();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(engine->Target_ReadPixels(renderTarget, &rgba, &w, &h));
        const double expected = 255.0 * 0.25 * c.area;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int red = rgba[static_cast<size_t>((y * w + x) * 4)];
                if (x == 20 && y == 41)
                    EXPECT_NEAR(red, expected, 1.0) << "the part's own pixel";
                else
                    ASSERT_EQ(red, 0) << "at " << x << ", " << y;
            }
        }
    }
}

namespace {

constexpr int kCompareSide = 256;

// Three pictures of different sizes and shapes, with soft and hard edges, alternately
// additive and alpha-blended, drawn into a 256 x 256 target both ways: one sprite per
// part, and runs of parts whose quads the engine builds.
class PartDrawingCompared : public ::testing::Test {
protected:
    TempFolder folder;
    ProgramWorld world{kCompareSide, kCompareSide};

    void SetUp() override
    {
        ASSERT_NE(RealEngine::engine, nullptr);
        ASSERT_TRUE(world.CreateTarget());
        struct Picture {
            const char* name;
            int width, height;
            // Hot spot in pixels.
            float hotX, hotY;
        } pictures[] = {{"disc.png", 16, 16, 8, 8}, {"bar.png", 32, 8, 16, 4}, {"ring.png", 24, 24, 6, 18}};
        int counter = 0;
        for (const Picture& p : pictures) {
            std::vector<uint8_t> rgba(static_cast<size_t>(p.width * p.height * 4));
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    uint8_t* texel = &rgba[static_cast<size_t>((y * p.width + x) * 4)];
                    const double dx = (x + 0.5) / p.width - 0.5, dy = (y + 0.5) / p.height - 0.5;
                    const double r = 2 * std::sqrt(dx * dx + dy * dy);
                    double alpha = 1;
                    if (counter == 0)
                        alpha = std::clamp(1.2 - r, 0.0, 1.0);
                    else if (counter == 2)
                        alpha = std::abs(r - 0.7) < 0.2 ? 1.0 : 0.0;
                    texel[0] = static_cast<uint8_t>(255 - x * 4);
                    texel[1] = static_cast<uint8_t>(y * 10);
                    texel[2] = static_cast<uint8_t>(128 + ((x + y) % 4) * 30);
                    texel[3] = static_cast<uint8_t>(std::lround(alpha * 255));
                }
            }
            folder.WritePng(p.name, p.width, p.height, rgba);
            const HTEXTURE texture = engine->Texture_Load(p.name, 0, true);
            ASSERT_NE(texture, 0u);
            KIVO_GRAPHICS* picture = registry->AddGraphics(p.name, texture, 0, 0, static_cast<float>(p.width),
                                                           static_cast<float>(p.height), 0, 0, 0);
            ASSERT_NE(picture, nullptr);
            picture->sprite->SetHotSpot(p.hotX, p.hotY);
            // As the program loads pictures: every other one additive.
            picture->sprite->SetBlendMode(counter % 2 != 0 ? BLEND_ALPHA : BLEND_ADDITIVE);
            ++counter;
        }
        for (int i = 0; i < 256; ++i)
            document.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                   static_cast<uint8_t>((i * 37) % 256)};
    }

    std::vector<uint8_t> Draw(bool sprites, float zoom)
    {
        renderCursor = 0;
        EXPECT_TRUE(engine->Gfx_BeginScene(renderTarget));
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, zoom, zoom);
        engine->Gfx_Clear(0);
        if (sprites)
            DrawPartsWithSprites(nullptr, zoom);
        else
            DrawParts(nullptr, zoom);
        engine->Gfx_EndScene();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(engine->Target_ReadPixels(renderTarget, &rgba, &w, &h));
        return rgba;
    }

    // Pixels within a pixel of a part under a pixel: there the two ways round colours
    // differently (8 bits a part, against a threshold at the blend), so they are left out.
    std::vector<bool> UnderSubPixelParts(float zoom) const
    {
        std::vector<bool> mask(kCompareSide * kCompareSide, false);
        const PART_BUFFER* next = SelectBuffer(NEXT);
        const double partScale = document.partScale;
        for (int32_t i = 0; i < next->count; ++i) {
            const PART& part = next->items[i];
            const KIVO_GRAPHICS* picture = registry->GetGraphics(part.picture);
            if (!picture)
                continue;
            const double s = part.scale * partScale * zoom;
            if (picture->sprite->width * picture->sprite->height * s * s >= 1.0)
                continue;
            const int px = static_cast<int>(std::floor((part.x + registry->originX) * zoom));
            const int py = static_cast<int>(std::floor((part.y + registry->originY) * zoom));
            for (int y = py - 1; y <= py + 1; ++y)
                for (int x = px - 1; x <= px + 1; ++x)
                    if (x >= 0 && y >= 0 && x < kCompareSide && y < kCompareSide)
                        mask[static_cast<size_t>(y * kCompareSide + x)] = true;
        }
        return mask;
    }

    // Draws NEXT both ways and compares every pixel that no part under a pixel touches.
    void Compare(float zoom, int* compared, int* largest, int* offByMore, int* lit)
    {
        const std::vector<uint8_t> reference = Draw(true, zoom);
        const std::vector<uint8_t> drawn = Draw(false, zoom);
        const std::vector<bool> mask = UnderSubPixelParts(zoom);
        ASSERT_EQ(reference.size(), drawn.size());
        *compared = *largest = *offByMore = *lit = 0;
        for (size_t pixel = 0; pixel < mask.size(); ++pixel) {
            if (mask[pixel])
                continue;
            ++*compared;
            int difference = 0;
            for (size_t c = 0; c < 4; ++c)
                difference = std::max(difference, std::abs(reference[pixel * 4 + c] - drawn[pixel * 4 + c]));
            *largest = std::max(*largest, difference);
            *offByMore += difference > kChannelTolerance;
            *lit += reference[pixel * 4] + reference[pixel * 4 + 1] + reference[pixel * 4 + 2] > 0;
        }
    }

    static constexpr int kChannelTolerance = 1;
};

} // namespace

TEST_F(PartDrawingCompared, RunsOfPartsDrawTheSamePixelsAsOneSpritePerPart)
{
    // Laid out by hand: sizes from a hundredth of a pixel to 80 pixels across, turned
    // every way, overlapping, with a picture that does not exist among them; first the
    // three pictures, then twelve, each on its own texture: more than a draw can bind;
    // last twelve of which the parts use four, which NEXT knows without a look at them.
    struct Case {
        int pictures;
        int used;
    } cases[] = {{3, 3}, {12, 12}, {12, 4}};
    for (const Case& c : cases) {
        const int pictures = c.pictures;
        SCOPED_TRACE(std::to_string(pictures) + " pictures, " + std::to_string(c.used) + " used");
        for (int extra = registry->GraphicsCount(); extra < pictures; ++extra) {
            const std::string name = "extra" + std::to_string(extra) + ".png";
            std::vector<uint8_t> rgba(8 * 8 * 4);
            for (size_t i = 0; i < rgba.size(); ++i)
                rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (extra * 40 + static_cast<int>(i) * 3) % 256);
            folder.WritePng(name, 8, 8, rgba);
            const HTEXTURE texture = engine->Texture_Load(name.c_str(), 0, true);
            KIVO_GRAPHICS* picture = registry->AddGraphics(name.c_str(), texture, 0, 0, 8, 8, 0, 0, 0);
            ASSERT_NE(picture, nullptr);
            picture->sprite->SetHotSpot(4, 4);
            picture->sprite->SetBlendMode(extra % 2 != 0 ? BLEND_ALPHA : BLEND_ADDITIVE);
        }
        ASSERT_TRUE(AllocateBuffer(NEXT, 1200));
        for (int i = 0; i < 1200; ++i) {
            const float t = static_cast<float>(i);
            const int picture = i % 97 == 5 && c.used == pictures ? 70 : (i * 7) % c.used;
            AppendPart(NEXT, 8.0f + std::fmod(t * 37.31f, 240.0f), 8.0f + std::fmod(t * 19.73f, 240.0f), picture,
                       t * 0.731f - 3.0f, 0.006f * std::pow(1.0065f, t), i % 256);
        }
        document.partScale = 1.0;
        registry->originX = registry->originY = 0;
        int compared = 0, largest = 0, offByMore = 0, lit = 0;
        Compare(1.0f, &compared, &largest, &offByMore, &lit);
        std::printf("by hand, %d pictures: %d pixels compared, %d lit, largest difference %d, %d off by more than %d\n",
                    pictures, compared, lit, largest, offByMore, kChannelTolerance);
        EXPECT_EQ(SelectBuffer(NEXT)->pictures >> 63, c.used == pictures ? 1u : 0u)
            << "picture 70 is no bit of its own";
        EXPECT_GT(lit, compared / 2) << "the parts cover most of the target";
        EXPECT_LE(offByMore, compared / 10000);
    }
}

TEST_F(PartDrawingCompared, AGrownCompositionDrawsTheSamePixelsBothWays)
{
    struct Case {
        int32_t seed;
        int32_t parts;
        // Pixels across the largest part at the largest picture's size.
        double largest;
    } cases[] = {{4, 1 << 10, 48}, {11, 1 << 13, 8}, {7, 1 << 15, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        ResetScene();
        document.Generate(GEN_ALL, {c.seed, 1, 1});
        document.autoLimit = maxItems + 1;
        while (PartCapacity(NEXT) < c.parts) {
            BeginGeneration();
            GrowStep();
        }
        const PART_BUFFER* next = SelectBuffer(NEXT);
        const float span = std::max(next->maxX - next->minX, next->maxY - next->minY);
        const float zoom = span > 0 ? 0.8f * kCompareSide / span : 1.0f;
        // Grown parts span about a tenth of the largest one's size.
        document.partScale = c.largest / (32.0 * next->maxScale * zoom);
        registry->originX = 0.5f * kCompareSide / zoom - 0.5f * (next->minX + next->maxX);
        registry->originY = 0.5f * kCompareSide / zoom - 0.5f * (next->minY + next->maxY);
        int compared = 0, largest = 0, offByMore = 0, lit = 0;
        Compare(zoom, &compared, &largest, &offByMore, &lit);
        std::printf("seed %d, %d parts, zoom %.3f, part scale %.3f: %d pixels compared, %d lit, largest difference "
                    "%d, %d off by more than %d\n",
                    c.seed, next->count, zoom, document.partScale, compared, lit, largest, offByMore,
                    kChannelTolerance);
        EXPECT_GT(lit, compared / 10);
        EXPECT_LE(offByMore, compared / 10000);
    }
}
