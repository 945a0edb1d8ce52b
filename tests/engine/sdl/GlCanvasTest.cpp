#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ToneCurve.h"
#include "engine/sdl/SdlEngine.h"
#include "tests/kit/RealEngine.h"
#include "tests/kit/TempFolder.h"

// Textures, render targets and scenes, drawn through the real engine.

namespace {

struct Pixel {
    int r, g, b, a;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Each channel within tolerance of the expected value.
::testing::AssertionResult Near(const Pixel& actual, const Pixel& expected, int tolerance = 2)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual << ", expected " << expected;
}

gfxQuad MakeQuad(float x, float y, float w, float h, uint32_t color, int blend, HTEXTURE texture = 0)
{
    gfxQuad quad{};
    quad.v[0] = {x, y, 0.5f, color, 0, 0};
    quad.v[1] = {x + w, y, 0.5f, color, 1, 0};
    quad.v[2] = {x + w, y + h, 0.5f, color, 1, 1};
    quad.v[3] = {x, y + h, 0.5f, color, 0, 1};
    quad.tex = texture;
    quad.blend = blend;
    return quad;
}

// Drawing into one fresh 64 x 64 render target.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = RealEngine::engine;
        ASSERT_NE(engine, nullptr);
        target = engine->Target_Create(kSize, kSize, false);
        ASSERT_NE(target, 0u);
    }
    void TearDown() override
    {
        if (engine)
            engine->Target_Free(target);
    }

    Pixel At(HTARGET from, int x, int y)
    {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(engine->Target_ReadPixels(from, &rgba, &w, &h));
        if (x < 0 || y < 0 || x >= w || y >= h)
            return {-1, -1, -1, -1};
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    Pixel At(int x, int y) { return At(target, x, y); }

    void Draw(const gfxQuad& quad) { engine->Gfx_RenderQuad(&quad); }

    static constexpr int kSize = 64;
    SdlEngine* engine = nullptr;
    HTARGET target = 0;
};

TEST_F(Drawing, NewTargetIsTransparentAndReadsUpright)
{
    EXPECT_TRUE(Near(At(5, 5), {0, 0, 0, 0}));
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    // Red across the top rows only: y grows downwards.
    Draw(MakeQuad(0, 0, kSize, 8, 0xFFFF0000, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(30, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(30, kSize - 2), {0, 0, 0, 0}));
}

TEST_F(Drawing, TargetKeepsItsPixelsAcrossScenes)
{
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    Draw(MakeQuad(2, 2, 4, 4, 0xFFFF0000, BLEND_ALPHA));
    engine->Gfx_EndScene();
    // Another scene in between, on the screen.
    ASSERT_TRUE(engine->Gfx_BeginScene(0));
    engine->Gfx_Clear(0xFF0000FF);
    engine->Gfx_EndScene();
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    Draw(MakeQuad(20, 20, 4, 4, 0xFF00FF00, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(3, 3), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(21, 21), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(40, 40), {0, 0, 0, 0}));
}

struct BlendCase {
    const char* name;
    uint32_t clear;
    uint32_t color;
    int blend;
    Pixel expected;
};

void PrintTo(const BlendCase& c, std::ostream* out)
{
    *out << c.name;
}

class Blending : public Drawing, public ::testing::WithParamInterface<BlendCase> {};

// Destinations hold colours premultiplied by alpha; additive light adds colour and no
// coverage, so it leaves the destination's alpha as it was.
INSTANTIATE_TEST_SUITE_P(
    Modes, Blending,
    ::testing::Values(BlendCase{"AlphaOverOpaque", 0xFF0000FF, 0x80FF0000, BLEND_ALPHA, {128, 0, 127, 255}},
                      BlendCase{"AlphaOverTransparent", 0, 0x80FF0000, BLEND_ALPHA, {128, 0, 0, 128}},
                      BlendCase{"OpaqueAlphaReplaces", 0xFF204060, 0xFF00FF00, BLEND_ALPHA, {0, 255, 0, 255}},
                      BlendCase{"AdditiveWeightedByAlpha", 0xFF202020, 0x80FF0000, BLEND_ADDITIVE, {160, 32, 32, 255}},
                      BlendCase{"AdditiveOntoTransparent", 0, 0x40FFFFFF, BLEND_ADDITIVE, {64, 64, 64, 0}},
                      BlendCase{"AdditiveSaturates", 0xFFC0C0C0, 0xFFFFFFFF, BLEND_ADDITIVE, {255, 255, 255, 255}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_P(Blending, GivesExpectedPixel)
{
    const BlendCase& c = GetParam();
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(c.clear);
    Draw(MakeQuad(8, 8, 16, 16, c.color, c.blend));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(15, 15), c.expected));
}

TEST_F(Drawing, AdditiveQuadsAccumulate)
{
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    for (int i = 0; i < 4; ++i)
        Draw(MakeQuad(8, 8, 16, 16, 0x40FF8000, BLEND_ADDITIVE));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(15, 15), {255, 128, 0, 0}, 4));
}

TEST_F(Drawing, VertexColourMultipliesTexel)
{
    TempFolder folder;
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 40;
        rgba[i + 3] = 255;
    }
    folder.WritePng("solid.png", 4, 4, rgba);
    HTEXTURE texture = engine->Texture_Load("solid.png", 0, false);
    ASSERT_NE(texture, 0u);
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0xFF000000);
    Draw(MakeQuad(0, 0, 16, 16, 0xFF808080, BLEND_ALPHA, texture));
    Draw(MakeQuad(16, 0, 16, 16, 0x80FFFFFF, BLEND_ALPHA, texture));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(8, 8), {100, 50, 20, 255}));
    EXPECT_TRUE(Near(At(24, 8), {100, 50, 20, 255}));
    engine->Texture_Free(texture);
}

TEST_F(Drawing, ATextureMadeOfPixelsInMemoryDrawsThemAsALoadedPictureDoes)
{
    // 2 x 2: opaque red, green, blue, and white at half coverage.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    HTEXTURE texture = engine->Texture_Create(rgba.data(), 2, 2);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(engine->Texture_GetWidth(texture, true), 2);
    EXPECT_EQ(engine->Texture_GetHeight(texture, true), 2);
    std::vector<uint8_t> held;
    int width = 0, height = 0;
    ASSERT_TRUE(engine->Texture_ReadPixels(texture, &held, &width, &height));
    ASSERT_EQ(held.size(), 16u);
    EXPECT_TRUE(Near({held[12], held[13], held[14], held[15]}, {128, 128, 128, 128})) << "held premultiplied";

    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0xFF000000);
    Draw(MakeQuad(0, 0, 32, 32, 0xFFFFFFFF, BLEND_ALPHA, texture));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(28, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(4, 28), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(28, 28), {128, 128, 128, 255}, 3)) << "half white over black";
    engine->Texture_Free(texture);

    EXPECT_EQ(engine->Texture_Create(nullptr, 2, 2), 0u);
    EXPECT_EQ(engine->Texture_Create(rgba.data(), 0, 2), 0u);
}

// A faint additive glow in a target must reach the screen at its own value: the
// target holds premultiplied colours and is presented with premultiplied blending.
TEST_F(Drawing, PresentedTargetKeepsFaintGlow)
{
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    Draw(MakeQuad(0, 0, kSize, kSize, 0x20FFFFFF, BLEND_ADDITIVE));
    Draw(MakeQuad(0, 0, 8, 8, 0xFF40C0FF, BLEND_ALPHA));
    engine->Gfx_EndScene();
    Pixel glow = At(30, 30);
    // Additive light brings colour but no coverage: the target keeps its alpha.
    ASSERT_TRUE(Near(glow, {32, 32, 32, 0}));

    HTARGET other = engine->Target_Create(kSize, kSize, false);
    ASSERT_NE(other, 0u);
    for (HTARGET shown : {HTARGET{0}, other}) {
        SCOPED_TRACE(shown ? "into a target" : "onto the screen");
        ASSERT_TRUE(engine->Gfx_BeginScene(shown));
        engine->Gfx_Clear(0xFF000000);
        Draw(MakeQuad(0, 0, kSize, kSize, 0xFFFFFFFF, BLEND_ALPHA, engine->Target_GetTexture(target)));
        engine->Gfx_EndScene();
        EXPECT_TRUE(Near(At(shown, 30, 30), {glow.r, glow.g, glow.b, 255}, 1));
        // The target's texture shows it upright: its top-left corner stays top-left.
        EXPECT_TRUE(Near(At(shown, 3, 3), {64, 192, 255, 255}, 1));
        EXPECT_TRUE(Near(At(shown, 3, 40), {32, 32, 32, 255}, 1));
    }
    engine->Target_Free(other);
}

TEST_F(Drawing, CopiedTargetKeepsItsPixelsUprightAtItsPlaceWithinTheClipping)
{
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    Draw(MakeQuad(0, 0, 8, 8, 0xFF40C0FF, BLEND_ALPHA));
    Draw(MakeQuad(8, 0, 8, 8, 0x80FFFFFF, BLEND_ALPHA));
    engine->Gfx_EndScene();

    HTARGET other = engine->Target_Create(kSize, kSize, false);
    ASSERT_NE(other, 0u);
    for (HTARGET shown : {HTARGET{0}, other}) {
        SCOPED_TRACE(shown ? "into a target" : "onto the screen");
        ASSERT_TRUE(engine->Gfx_BeginScene(shown));
        engine->Gfx_Clear(0xFF102030);
        engine->Gfx_SetClipping(0, 0, 20, kSize);
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, 2.0f, 2.0f);
        engine->Gfx_CopyTarget(target, 4, 2);
        engine->Gfx_EndScene();
        // The window may keep no alpha of its own: there only the colour is compared.
        auto at = [&](int x, int y) {
            Pixel p = At(shown, x, y);
            p.a = shown ? p.a : -1;
            return p;
        };
        const int a = shown ? 0 : -1;
        // Moved by (4, 2), unscaled, the opaque corner exactly as drawn.
        EXPECT_TRUE(Near(at(5, 3), {64, 192, 255, shown ? 255 : -1}, 0));
        EXPECT_TRUE(Near(at(4 + 7, 2 + 7), {64, 192, 255, shown ? 255 : -1}, 0));
        // Half-covered white: premultiplied, and not blended over what was there.
        EXPECT_TRUE(Near(at(4 + 9, 3), {128, 128, 128, shown ? 128 : -1}, 1));
        // Transparent pixels of the target replace the clear colour too.
        EXPECT_TRUE(Near(at(10, 30), {0, 0, 0, a}, 0));
        // Outside the copy, and right of the clipping, the clear colour stays.
        EXPECT_TRUE(Near(at(2, 1), {0x10, 0x20, 0x30, shown ? 255 : -1}, 0));
        EXPECT_TRUE(Near(at(30, 30), {0x10, 0x20, 0x30, shown ? 255 : -1}, 0));
    }
    engine->Target_Free(other);
}

TEST_F(Drawing, TransformScalesAboutTopLeftUntilNextScene)
{
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    engine->Gfx_SetTransform(0, 0, 0, 0, 0, 0.5f, 0.5f);
    Draw(MakeQuad(0, 0, kSize, kSize, 0xFFFFFFFF, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(30, 30), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(At(34, 34), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(34, 10), {0, 0, 0, 0}));

    // A new scene starts untransformed.
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    Draw(MakeQuad(40, 40, 8, 8, 0xFFFF0000, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(44, 44), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(22, 22), {255, 255, 255, 255}));
}

TEST_F(Drawing, ZeroScalesMeanUntransformed)
{
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    engine->Gfx_SetTransform(0, 0, 0, 0, 0, 0.25f, 0.25f);
    engine->Gfx_SetTransform(0, 0, 0, 0, 0, 0, 0);
    Draw(MakeQuad(40, 40, 8, 8, 0xFFFF0000, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(44, 44), {255, 0, 0, 255}));
}

TEST_F(Drawing, ClippingLimitsDrawingUntilNextScene)
{
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    engine->Gfx_SetClipping(8, 4, 16, 12);
    Draw(MakeQuad(0, 0, kSize, kSize, 0xFFFFFFFF, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(8, 4), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(At(23, 15), {255, 255, 255, 255}));
    for (auto [x, y] : {std::pair{7, 10}, {24, 10}, {12, 3}, {12, 16}, {50, 50}})
        EXPECT_TRUE(Near(At(x, y), {0, 0, 0, 0})) << x << ", " << y;

    // Clipping of size 0 is the whole target again; a new scene resets it too.
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_SetClipping(0, 0, 4, 4);
    engine->Gfx_SetClipping(0, 0, 0, 0);
    Draw(MakeQuad(40, 40, 8, 8, 0xFFFF0000, BLEND_ALPHA));
    engine->Gfx_EndScene();
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    Draw(MakeQuad(50, 2, 4, 4, 0xFF00FF00, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(44, 44), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(52, 4), {0, 255, 0, 255}));
}

TEST_F(Drawing, QuadsShareDrawCallsAcrossBlendModesAndUpToEightTextures)
{
    TempFolder folder;
    folder.WritePng("white.png", 2, 2, std::vector<uint8_t>(2 * 2 * 4, 255));
    std::vector<HTEXTURE> textures;
    for (int i = 0; i < 9; ++i)
        textures.push_back(engine->Texture_Load("white.png", 0, true));

    // Parts alternate pictures and blend modes; eight pictures still make one batch.
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    uint64_t before = engine->DrawCalls();
    for (int i = 0; i < 500; ++i)
        Draw(MakeQuad(static_cast<float>(i % 60), static_cast<float>(i / 10), 2, 2, 0x10FFFFFF,
                      i % 2 ? BLEND_ALPHA : BLEND_ADDITIVE, textures[static_cast<size_t>(i % 8)]));
    engine->Gfx_EndScene();
    EXPECT_EQ(engine->DrawCalls() - before, 1u);

    // A ninth texture needs a slot that the batch no longer has.
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    before = engine->DrawCalls();
    for (size_t i = 0; i < 9; ++i)
        Draw(MakeQuad(0, 0, 2, 2, 0x10FFFFFF, BLEND_ADDITIVE, textures[i]));
    engine->Gfx_EndScene();
    EXPECT_EQ(engine->DrawCalls() - before, 2u);
    for (HTEXTURE texture : textures)
        engine->Texture_Free(texture);
}

// Filling costs by the pixel: quads that each cover a whole large target go out a few
// at a time, so a budget checked between quads sees the work.
TEST_F(Drawing, BatchesOfLargeQuadsAreSentEarly)
{
    HTARGET large = engine->Target_Create(1024, 1024, false);
    ASSERT_NE(large, 0u);
    ASSERT_TRUE(engine->Gfx_BeginScene(large));
    uint64_t before = engine->DrawCalls();
    // Each quad covers 90000 pixels: every second one takes the batch past the
    // pixels a batch may fill, and sends it.
    for (int i = 0; i < 7; ++i)
        Draw(MakeQuad(0, 0, 300, 300, 0x10FFFFFF, BLEND_ADDITIVE));
    EXPECT_EQ(engine->DrawCalls() - before, 3u);
    engine->Gfx_EndScene();
    EXPECT_EQ(engine->DrawCalls() - before, 4u);
    engine->Target_Free(large);
}

// Quads in different pictures and modes keep their own texels and blending in one batch.
TEST_F(Drawing, MixedBatchKeepsEachQuadsTextureAndMode)
{
    TempFolder folder;
    std::vector<uint8_t> red(4 * 4 * 4), blue(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255, red[i + 3] = 255;
        blue[i + 2] = 255, blue[i + 3] = 255;
    }
    folder.WritePng("red.png", 4, 4, red);
    folder.WritePng("blue.png", 4, 4, blue);
    HTEXTURE redTexture = engine->Texture_Load("red.png", 0, false);
    HTEXTURE blueTexture = engine->Texture_Load("blue.png", 0, false);
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0xFF000000);
    Draw(MakeQuad(0, 0, 16, 16, 0xFFFFFFFF, BLEND_ALPHA, redTexture));
    Draw(MakeQuad(8, 0, 16, 16, 0x80FFFFFF, BLEND_ADDITIVE, blueTexture));
    Draw(MakeQuad(40, 0, 16, 16, 0x80FFFFFF, BLEND_ALPHA, blueTexture));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(12, 4), {255, 0, 128, 255}));
    EXPECT_TRUE(Near(At(44, 4), {0, 0, 128, 255}));
    engine->Texture_Free(redTexture);
    engine->Texture_Free(blueTexture);
}

// A picture whose centre is empty but half of whose area is white: drawn one pixel
// large with mipmaps it averages to half brightness; without, it samples its centre.
TEST_F(Drawing, MipmappedTextureDrawnTinyAveragesItsPicture)
{
    TempFolder folder;
    const int n = 64;
    // Empty pixels are transparent white, as image editors often save them: their
    // colour must not leak into the average.
    std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = n / 4; x < n * 3 / 4; ++x)
            rgba[(static_cast<size_t>(y) * n + static_cast<size_t>(x)) * 4 + 3] = 0;
    folder.WritePng("bars.png", n, n, rgba);
    struct Case {
        bool mipmap;
        Pixel expected;
        int tolerance;
    };
    for (Case c : {Case{true, {128, 128, 128, 255}, 12}, Case{false, {0, 0, 0, 255}, 2}}) {
        SCOPED_TRACE(c.mipmap ? "mipmapped" : "plain");
        HTEXTURE texture = engine->Texture_Load("bars.png", 0, c.mipmap);
        ASSERT_NE(texture, 0u);
        ASSERT_TRUE(engine->Gfx_BeginScene(target));
        engine->Gfx_Clear(0xFF000000);
        Draw(MakeQuad(10, 10, 1, 1, 0xFFFFFFFF, BLEND_ADDITIVE, texture));
        engine->Gfx_EndScene();
        EXPECT_TRUE(Near(At(10, 10), c.expected, c.tolerance));
        engine->Texture_Free(texture);
    }
}

TEST_F(Drawing, TextureLoadReportsSizeAndRefusesBadFiles)
{
    TempFolder folder;
    folder.WritePng("wide.png", 12, 5, std::vector<uint8_t>(12 * 5 * 4, 255));
    folder.Write("broken.png", "\x89PNG\r\n\x1a\n not really");
    HTEXTURE texture = engine->Texture_Load("wide.png", 0, true);
    ASSERT_NE(texture, 0u);
    for (bool imageSize : {true, false}) {
        EXPECT_EQ(engine->Texture_GetWidth(texture, imageSize), 12);
        EXPECT_EQ(engine->Texture_GetHeight(texture, imageSize), 5);
    }
    engine->Texture_Free(texture);
    EXPECT_EQ(engine->Texture_GetWidth(texture, false), 0);
    EXPECT_EQ(engine->Texture_Load("missing.png", 0, false), 0u);
    EXPECT_EQ(engine->Texture_Load("broken.png", 0, false), 0u);
}

// Only PNG decodes, whatever the name says; a grey picture with alpha is white on
// alpha and takes the vertex colour, as the program's pictures do.
TEST_F(Drawing, OnlyPngPicturesLoadAndGreyWithAlphaTintsLikeWhite)
{
    TempFolder folder;
    std::vector<uint8_t> greyAlpha(4 * 4 * 2);
    for (size_t i = 0; i < greyAlpha.size(); i += 2) {
        greyAlpha[i] = 255;
        greyAlpha[i + 1] = 128;
    }
    ASSERT_TRUE(stbi_write_png((folder.path / "grey.png").c_str(), 4, 4, 2, greyAlpha.data(), 4 * 2));
    ASSERT_TRUE(stbi_write_bmp((folder.path / "bitmap.png").c_str(), 4, 4, 4, std::vector<uint8_t>(64, 255).data()));
    EXPECT_EQ(engine->Texture_Load("bitmap.png", 0, false), 0u);

    HTEXTURE texture = engine->Texture_Load("grey.png", 0, false);
    ASSERT_NE(texture, 0u);
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0xFF000000);
    Draw(MakeQuad(0, 0, 16, 16, 0xFFFF0000, BLEND_ALPHA, texture));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(8, 8), {128, 0, 0, 255}));
    engine->Texture_Free(texture);
}

} // namespace

TEST_F(Drawing, RunsOfPartsAreBuiltOnTheGpuInTheirOrderAmongTheQuads)
{
    // Plain white pictures: an upright 8 x 8 one with its hot spot in the middle,
    // alpha-blended; a 16 x 4 additive one turned about its left end; and one on this
    // target's own texture, which cannot be drawn into itself.
    const gfxPicture pictures[] = {
        {0, 0, 0, 1, 1, 8, 8, 4, 4, BLEND_ALPHA},
        {0, 0, 0, 1, 1, 16, 4, 0, 2, BLEND_ADDITIVE},
        {engine->Target_GetTexture(target), 0, 0, 1, 1, 8, 8, 4, 4, BLEND_ALPHA},
    };
    std::vector<uint32_t> palette(256, 0xFF000000u);
    palette[1] = 0xFF00FF00u;
    palette[2] = 0xFF0000FFu;
    const float quarterTurn = 1.5707964f;
    const gfxPart parts[] = {
        // Green over the red quad, at (10, 10) plus the origin (2, 2).
        {0, 8, 8, 0, 1, 1},
        // Blue added, turned a quarter clockwise: from (40, 40) down to (40, 56).
        {1, 38, 38, quarterTurn, 1, 2},
        // A picture the run does not have, and the target's own texture: nothing.
        {5, 20, 20, 0, 1, 1},
        {2, 30, 10, 0, 1, 1},
    };
    const gfxPartStyle style{pictures, 3, palette.data(), 2, 2, 1, 0};
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    Draw(MakeQuad(0, 0, kSize, kSize, 0xFFFF0000, BLEND_ALPHA));
    engine->Gfx_RenderParts(parts, 4, &style);
    // A quad after the parts lies over them.
    Draw(MakeQuad(8, 12, 4, 4, 0xFFFFFFFF, BLEND_ALPHA));
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(13, 9), {0, 255, 0, 255})) << "the part over the quad before it";
    EXPECT_TRUE(Near(At(9, 13), {255, 255, 255, 255})) << "the quad after it over the part";
    EXPECT_TRUE(Near(At(40, 50), {255, 0, 255, 255})) << "turned down, added to the red";
    EXPECT_TRUE(Near(At(50, 40), {255, 0, 0, 255})) << "not where it would lie unturned";
    EXPECT_TRUE(Near(At(22, 22), {255, 0, 0, 255})) << "unknown picture";
    EXPECT_TRUE(Near(At(32, 12), {255, 0, 0, 255})) << "the target's own texture";

    // The scene's transform scales about the top-left corner, parts as quads.
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    engine->Gfx_SetTransform(0, 0, 0, 0, 0, 2, 2);
    engine->Gfx_RenderParts(parts, 1, &style);
    engine->Gfx_EndScene();
    EXPECT_TRUE(Near(At(11, 11), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(At(13, 13), {0, 255, 0, 255})) << "from (12, 12) to (28, 28)";
    EXPECT_TRUE(Near(At(27, 27), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(29, 29), {0, 0, 0, 0}));
}

TEST_F(Drawing, RunsOfPartsWithMoreTexturesThanSlotsDrawEachPictureButOneTheyCannot)
{
    // Eleven pictures: ten small targets cleared each to its own colour, more than a run
    // has texture slots, and this target's own texture, which cannot be drawn into itself.
    constexpr int kPictures = 11;
    std::vector<HTARGET> sources;
    std::vector<gfxPicture> pictures;
    std::vector<Pixel> colours;
    for (int i = 0; i < kPictures - 1; ++i) {
        const Pixel colour{25 * i, 255 - 20 * i, (i % 2) * 255, 255};
        HTARGET source = engine->Target_Create(4, 4, false);
        ASSERT_NE(source, 0u);
        ASSERT_TRUE(engine->Gfx_BeginScene(source));
        engine->Gfx_Clear(0xFF000000u | static_cast<uint32_t>(colour.r << 16 | colour.g << 8 | colour.b));
        engine->Gfx_EndScene();
        sources.push_back(source);
        colours.push_back(colour);
        pictures.push_back({engine->Target_GetTexture(source), 0, 0, 1, 1, 4, 4, 2, 2, BLEND_ALPHA});
    }
    pictures.push_back({engine->Target_GetTexture(target), 0, 0, 1, 1, 4, 4, 2, 2, BLEND_ALPHA});

    // One part of each picture, side by side, in white so that the texels show; the
    // undrawable one in the middle of the run.
    std::vector<gfxPart> parts;
    for (int i = 0; i < kPictures; ++i)
        parts.push_back(
            {i == 5 ? kPictures - 1 : (i < 5 ? i : i - 1), 4.0f + 5.0f * static_cast<float>(i), 20, 0, 1, 0});
    std::vector<uint32_t> palette(256, 0xFFFFFFFFu);
    const gfxPartStyle style{pictures.data(), kPictures, palette.data(), 0, 0, 1, 0};

    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0xFF000000u);
    engine->Gfx_RenderParts(parts.data(), kPictures, &style);
    engine->Gfx_EndScene();
    for (int i = 0; i < kPictures; ++i) {
        const int x = 4 + 5 * i, y = 20;
        if (i == 5)
            EXPECT_TRUE(Near(At(x, y), {0, 0, 0, 255})) << "the target's own texture draws nothing";
        else
            EXPECT_TRUE(Near(At(x, y), colours[static_cast<size_t>(i < 5 ? i : i - 1)])) << "picture of part " << i;
    }
    for (HTARGET source : sources)
        engine->Target_Free(source);
}

// A float target adds additive quads up without a ceiling; its block levels and its
// tone pass give what ToneCurve computes on the processor from the same light.
TEST_F(Drawing, FloatTargetsAddUpWithoutBoundAndShowThroughTheToneCurve)
{
    HTARGET light = engine->Target_CreateFloat(kSize, kSize);
    ASSERT_NE(light, 0u);
    ASSERT_TRUE(engine->Gfx_BeginScene(light));
    engine->Gfx_Clear(0);
    // 40 times a quarter of (1, 0.5, 0): (10, 5, 0), far past what 8 bits hold.
    for (int i = 0; i < 40; ++i)
        Draw(MakeQuad(8, 8, 16, 16, 0x40FF8000, BLEND_ADDITIVE));
    // A dim alpha-blended square beside it.
    Draw(MakeQuad(40, 40, 8, 8, 0xFF204060, BLEND_ALPHA));
    engine->Gfx_EndScene();

    std::vector<float> levels;
    int w = 0, h = 0;
    ASSERT_TRUE(engine->Target_ReadLevels(light, 8, &levels, &w, &h));
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 8);
    // Rows from the top: blocks (1, 1) and (2, 2) hold the stack, (5, 5) the square.
    EXPECT_NEAR(levels[1 * 8 + 1], 10.0f, 0.05f);
    EXPECT_NEAR(levels[2 * 8 + 2], 10.0f, 0.05f);
    EXPECT_NEAR(levels[5 * 8 + 5], 0x60 / 255.0f, 0.01f);
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[7 * 8 + 1], 0.0f) << "the blocks are upright";

    const gfxTone tone = ToneCurve::Choose(levels.data(), levels.size(), 0);
    EXPECT_GT(tone.white, 1.0f);
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    engine->Gfx_RenderTone(light, &tone);
    engine->Gfx_EndScene();
    struct Case {
        int x, y;
        float light[3];
    };
    const Case cases[] = {
        {15, 15, {40 * 0.25f, 40 * 0.25f * 128 / 255.0f, 0}},
        {43, 43, {0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f}},
        {2, 60, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        uint8_t expected[3];
        ToneCurve::Apply(tone, c.light, expected);
        const Pixel shown = At(c.x, c.y);
        EXPECT_TRUE(Near({shown.r, shown.g, shown.b, 0}, {expected[0], expected[1], expected[2], 0}, 1));
    }
    // The stack keeps its colour: red stays twice green, under the top level.
    const Pixel stack = At(15, 15);
    EXPECT_LT(stack.r, 250);
    EXPECT_NEAR(stack.g * 2, stack.r, 3);

    // Under a clipping (a band of the window's pass) it draws those rows alone, each
    // pixel as the whole pass draws it.
    ASSERT_TRUE(engine->Gfx_BeginScene(target));
    engine->Gfx_Clear(0);
    engine->Gfx_SetClipping(0, 0, kSize, 32);
    engine->Gfx_RenderTone(light, &tone);
    engine->Gfx_EndScene();
    const Pixel band = At(15, 15);
    EXPECT_TRUE(Near({band.r, band.g, band.b, 0}, {stack.r, stack.g, stack.b, 0}, 0));
    const Pixel outside = At(43, 43);
    EXPECT_TRUE(Near({outside.r, outside.g, outside.b, outside.a}, {0, 0, 0, 0}, 0)) << "the square's rows stay clear";
    engine->Target_Free(light);
}
