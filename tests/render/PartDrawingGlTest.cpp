#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/App.h"
#include "app/ProgramWorld.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "platform/SdlEngine.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "render/PartDrawing.h"
#include "render/gfxSprite.h"
#include "tests/platform/RealEngine.h"
#include "tests/platform/TempFolder.h"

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
