#include <gtest/gtest.h>

#include <string>

#include "app/ProgramWorld.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "tests/kit/FakeEngine.h"
#include "compose/PictureRenderer.h"

// Without a render target there is no picture: the drawing fails with a message and
// hands no row on, so that no blank PNG is written as if it were the picture.
TEST(PictureRenderer, ATargetThatCannotBeCreatedFailsTheDrawingWithAMessage)
{
    FakeEngine fake;
    fake.scriptedSearch = true;
    fake.targetsFail = true;
    // The renderer makes its own registry and takes its own engine reference.
    ResetProgram();
    ASSERT_TRUE(AllocateBuffer(NEXT, 2));
    AppendPart(NEXT, 0, 0, 0, 0, 1, 0);
    AppendPart(NEXT, 10, 10, 0, 0, 1, 0);
    document.zoom = 1;
    document.partScale = 1;

    PictureRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Start(error, PictureRenderer::Drawing::gl)) << error;
    int rows = 0;
    auto sink = [&](const uint8_t*, int count, std::string&) {
        rows += count;
        return true;
    };
    EXPECT_FALSE(renderer.Draw(960, 960, sink, error));
    EXPECT_NE(error.find("render target"), std::string::npos) << error;
    EXPECT_EQ(rows, 0);
    renderer.Stop();
    ResetProgram();
}
