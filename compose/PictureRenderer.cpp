#include "compose/PictureRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "state/App.h"
#include "app/PictureSaving.h"
#include "app/ResourceLoading.h"
#include "app/UserPictures.h"
#include "fractal/PartScale.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/ToneMode.h"
#include "fractal/ViewControl.h"
#include "engine/pixel/PixelEngine.h"
#include "engine/ToneCurve.h"
#include "registry/KIVO.h"
#include "render/LineageDrawing.h"
#include "render/PartDrawing.h"
#include "raster/PartRasterizer.h"
#include "raster/RasterScene.h"
#include "drawing/gfxFont.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"
#include "compose/PictureTiler.h"

namespace {

// How much larger than the window a width x height picture is.
double PictureScale(int width, int height)
{
    return std::min(width / baseWidth, height / baseHeight);
}

// How a width x height picture frames the window's view: the zoom in picture pixels,
// and the shift that lands the window's centre on the picture's centre. Sets the
// window's origin.
struct Framing {
    float zoom;
    double shiftX, shiftY;
};

Framing FrameThePicture(int width, int height)
{
    SetOrigin();
    const double scale = PictureScale(width, height);
    return {static_cast<float>(document.zoom * scale), width * 0.5 - baseWidth * 0.5 * scale,
            height * 0.5 - baseHeight * 0.5 * scale};
}

} // namespace

void PictureRenderer::FitView(int width, int height)
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    CorrectPartScale();
    const double scale = PictureScale(width, height);
    double spanX = std::fabs(static_cast<double>(next->maxX) - next->minX);
    double spanY = std::fabs(static_cast<double>(next->maxY) - next->minY);
    double zoomX = spanX > 0 ? (width / scale - fitMargin) / spanX : 1.0;
    double zoomY = spanY > 0 ? (height / scale - fitMargin) / spanY : 1.0;
    document.zoom = std::max(1e-6, std::min(zoomX, zoomY));
    document.panX = -(static_cast<double>(next->minX) + next->maxX) * 0.5;
    document.panY = -(static_cast<double>(next->minY) + next->maxY) * 0.5;
    SetOrigin();
}

PictureRenderer::PictureRenderer() = default;

PictureRenderer::~PictureRenderer()
{
    Stop();
}

bool PictureRenderer::Start(std::string& error, Drawing drawing, const std::vector<std::string>& pictureFolders)
{
    Stop();
    if (drawing == Drawing::processor) {
        pixelEngine = std::make_unique<PixelEngine>();
        gfxInstall(pixelEngine.get());
    } else {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    engine = gfxCreate(GFX_VERSION);
    if (!engine) {
        error = "no engine to draw with";
        return false;
    }
    started = true;
    windowScale = 1.0;
    engine->System_SetState(STATE_TITLE, "vornaly-render");
    engine->System_SetState(STATE_WINDOWED, true);
    engine->System_SetState(STATE_SCREENWIDTH, static_cast<int>(baseWidth));
    engine->System_SetState(STATE_SCREENHEIGHT, static_cast<int>(baseHeight));
    if (!engine->System_Initiate()) {
        error = std::string("the engine did not start: ") + engine->System_GetErrorMessage();
        return false;
    }
    registry = new KIVO();
    registry->reducedRemoval = true;
    engine->Resource_AttachPack("Graphics.paq");
    if (LoadGraphics()) {
        error = "can't load the pictures of pix/";
        return false;
    }
    LoadUserPictures(userPictureBudget, pictureFolders);
    return true;
}

void PictureRenderer::Stop()
{
    if (!started) {
        if (pixelEngine)
            gfxUninstall(pixelEngine.get());
        pixelEngine.reset();
        return;
    }
    delete bigFont;
    delete smallFont;
    bigFont = smallFont = nullptr;
    delete registry;
    registry = nullptr;
    rasterizer.reset();
    decoded.clear();
    dimmedTexels.clear();
    if (engine) {
        engine->System_Shutdown();
        engine->Release();
    }
    engine = nullptr;
    if (pixelEngine) {
        gfxUninstall(pixelEngine.get());
        pixelEngine.reset();
    }
    started = false;
}

bool PictureRenderer::Draw(int width, int height, const RowSink& sink, std::string& error, const Progress& progress)
{
    if (!started || !engine) {
        error = "the renderer has not started";
        return false;
    }
    return pixelEngine ? DrawOnProcessor(width, height, sink, error, progress)
                       : DrawWithGl(width, height, sink, error, progress);
}

bool PictureRenderer::DrawOnProcessor(int width, int height, const RowSink& sink, std::string& error,
                                      const Progress& progress)
{
    // The texels of the pictures that parts show are decoded when first drawn, after
    // the growth has had its memory.
    if (!rasterizer)
        rasterizer = std::make_unique<PartRasterizer>();
    const int pictures = registry->GraphicsCount();
    std::vector<bool> shown(static_cast<size_t>(pictures), false);
    const PART_BUFFER* next = SelectBuffer(NEXT);
    // NEXT knows its pictures unless one lies past its bits: only then are the parts read.
    if ((next->pictures >> 63) == 0) {
        for (int i = 0; i < pictures && i < 63; ++i)
            shown[static_cast<size_t>(i)] = ((next->pictures >> i) & 1u) != 0;
    } else {
        for (int32_t i = 0; i < next->count; ++i)
            if (next->items[i].picture >= 0 && next->items[i].picture < pictures)
                shown[static_cast<size_t>(next->items[i].picture)] = true;
    }
    for (int i = 0; i < pictures; ++i) {
        // Highlighted, any picture may show dimmed as well.
        if ((!shown[static_cast<size_t>(i)] && !highlighting) || decoded.count(i))
            continue;
        decoded.insert(i);
        const KIVO_GRAPHICS* picture = registry->GetGraphics(i);
        const gfxSprite* sprite = picture ? picture->sprite : nullptr;
        const ImageDecoder::Image* image = sprite ? pixelEngine->Pixels(sprite->GetTexture()) : nullptr;
        if (!image)
            continue;
        const bool additive = (sprite->quad.blend & BLEND_ALPHA) == 0;
        rasterizer->SetPicture(i, image->rgba.data(), image->width, image->height, sprite->hotX, sprite->hotY,
                               additive);
        if (highlighting) {
            // The colour scaled, the coverage kept, as the window dims the tint.
            std::vector<uint8_t>& dimmed = dimmedTexels.emplace_back(image->rgba);
            for (size_t k = 0; k < dimmed.size(); ++k)
                if (k % 4 != 3)
                    dimmed[k] = static_cast<uint8_t>(static_cast<float>(dimmed[k]) * dimmedShare + 0.5f);
            rasterizer->SetPicture(i + pictures, dimmed.data(), image->width, image->height, sprite->hotX, sprite->hotY,
                                   additive);
        }
    }
    // Twins draw their source picture with the other blend, at their own index.
    for (const SPRITE::PictureTwin& twin : document.twins) {
        const KIVO_GRAPHICS* picture = registry->GetGraphics(twin.source);
        const gfxSprite* sprite = picture ? picture->sprite : nullptr;
        const ImageDecoder::Image* image = sprite ? pixelEngine->Pixels(sprite->GetTexture()) : nullptr;
        if (image && twin.index >= 0)
            rasterizer->SetPicture(twin.index, image->rgba.data(), image->width, image->height, sprite->hotX,
                                   sprite->hotY, (sprite->quad.blend & BLEND_ALPHA) != 0);
    }
    const auto [zoom, shiftX, shiftY] = FrameThePicture(width, height);
    PictureTiler tiler(width, height, tileSide, processorTileRows, zoom, shiftX, shiftY);
    tiler.SetWeights(TileWeights(tiler, width, height, zoom, shiftX, shiftY));
    RasterScene scene;
    scene.parts = next->items;
    scene.count = next->count;
    scene.palette = document.palette;
    scene.originX = registry->originX;
    scene.originY = registry->originY;
    scene.partScale = static_cast<float>(document.partScale);
    std::vector<uint8_t> tile;
    std::vector<float> light;
    // In tone mode every tile takes its curve from one preview of the whole picture.
    gfxTone tone;
    if (toneMode.on) {
        const int shrink = ToneCurve::PreviewShrink(width, height);
        const int previewWidth = (width + shrink - 1) / shrink, previewHeight = (height + shrink - 1) / shrink;
        rasterizer->DrawLight(light, scene, previewWidth, previewHeight, zoom / static_cast<float>(shrink),
                              static_cast<float>(shiftX / shrink), static_cast<float>(shiftY / shrink));
        const std::vector<float> levels = ToneCurve::BlockLevels(light.data(), previewWidth, previewHeight,
                                                                 ToneCurve::PreviewBlock(previewWidth, previewHeight));
        tone = ToneCurve::Choose(levels.data(), levels.size(), toneMode.brightness);
    }
    auto drawTile = [&](const PictureTiler::Tile& t, const uint8_t*& pixels, size_t& stride, std::string&) {
        auto tileProgress = [&progress, &t](double done) { progress(t.Share(done)); };
        const PartRasterizer::Progress told =
            progress ? PartRasterizer::Progress(tileProgress) : PartRasterizer::Progress();
        if (toneMode.on) {
            rasterizer->DrawLight(light, scene, t.columns, t.rows, t.zoom, t.shiftX, t.shiftY, told);
            const size_t count = light.size() / 3;
            tile.resize(count * 4);
            for (size_t i = 0; i < count; ++i) {
                ToneCurve::Apply(tone, light.data() + i * 3, tile.data() + i * 4);
                tile[i * 4 + 3] = 255;
            }
        } else {
            rasterizer->Draw(tile, scene, t.columns, t.rows, t.zoom, t.shiftX, t.shiftY, told);
        }
        pixels = tile.data();
        stride = static_cast<size_t>(t.columns) * 4;
        return true;
    };
    return tiler.Draw(drawTile, sink, error);
}

std::vector<double> PictureRenderer::TileWeights(const PictureTiler& tiler, int width, int height, float zoom,
                                                 double shiftX, double shiftY) const
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    const int pictures = registry->GraphicsCount();
    // The longer side of each picture, in texels.
    std::vector<float> longer(static_cast<size_t>(pictures), 0.0f);
    for (int i = 0; i < pictures; ++i) {
        const KIVO_GRAPHICS* picture = registry->GetGraphics(i);
        if (picture && picture->sprite)
            longer[static_cast<size_t>(i)] = std::max(picture->sprite->width, picture->sprite->height);
    }
    for (const SPRITE::PictureTwin& twin : document.twins) {
        if (twin.index < 0 || twin.source < 0 || twin.source >= pictures)
            continue;
        if (longer.size() <= static_cast<size_t>(twin.index))
            longer.resize(static_cast<size_t>(twin.index) + 1, 0.0f);
        longer[static_cast<size_t>(twin.index)] = longer[static_cast<size_t>(twin.source)];
    }
    const int across = tiler.TilesAcross();
    const double tileWidth = tiler.TileWidth(), tileHeight = tiler.TileHeight();
    std::vector<double> weights(static_cast<size_t>(tiler.Tiles()), 0.0);
    // Every pixel is cleared, blended and finished once.
    for (size_t i = 0; i < weights.size(); ++i) {
        const double left = static_cast<double>(i % static_cast<size_t>(across)) * tileWidth;
        const double top = static_cast<double>(i / static_cast<size_t>(across)) * tileHeight;
        weights[i] = tilePixelWeight * (std::min(tileWidth, width - left) * std::min(tileHeight, height - top));
    }
    // One tile takes all of the progress whatever its weight.
    if (weights.size() <= 1)
        return weights;
    // Each part's square about its position, as wide as its picture's longer side, in
    // the tiles it overlaps: the pixels it samples unless earlier parts cover it. The
    // progress needs no more than an even sample of the parts, each standing for `step`.
    const double originX = registry->originX, originY = registry->originY;
    const double partScale = document.partScale;
    const int32_t step = std::max<int32_t>(1, next->count / weightSamples);
    for (int32_t k = 0; k < next->count; k += step) {
        const PART& part = next->items[k];
        if (part.picture < 0 || static_cast<size_t>(part.picture) >= longer.size())
            continue;
        const double half = 0.5 * std::fabs(part.scale * partScale) * zoom * longer[static_cast<size_t>(part.picture)];
        const double x = zoom * (part.x + originX) + shiftX, y = zoom * (part.y + originY) + shiftY;
        const double x0 = std::max(0.0, x - half), x1 = std::min<double>(width, x + half);
        const double y0 = std::max(0.0, y - half), y1 = std::min<double>(height, y + half);
        if (x0 >= x1 || y0 >= y1)
            continue;
        for (int row = static_cast<int>(y0 / tileHeight); row * tileHeight < y1; ++row) {
            const double overY = std::min(y1, (row + 1) * tileHeight) - std::max(y0, row * tileHeight);
            for (int column = static_cast<int>(x0 / tileWidth); column * tileWidth < x1; ++column) {
                const double overX = std::min(x1, (column + 1) * tileWidth) - std::max(x0, column * tileWidth);
                weights[static_cast<size_t>(row * across + column)] += step * overX * overY;
            }
        }
    }
    return weights;
}

bool PictureRenderer::DrawWithGl(int width, int height, const RowSink& sink, std::string& error,
                                 const Progress& progress)
{
    const auto [zoom, shiftX, shiftY] = FrameThePicture(width, height);
    const PictureTiler tiler(width, height, tileSide, tileSide, zoom, shiftX, shiftY);
    const int tileWidth = tiler.TileWidth(), tileHeight = tiler.TileHeight();
    HTARGET target = engine->Target_Create(tileWidth, tileHeight, false);
    // In tone mode the parts add up in a float target, shown through the curve into the other.
    HTARGET light = toneMode.on ? engine->Target_CreateFloat(tileWidth, tileHeight) : 0;
    if (!target || (toneMode.on && !light)) {
        error = "can't create a " + std::to_string(tileWidth) + "x" + std::to_string(tileHeight) + " render target";
        engine->Target_Free(target);
        engine->Target_Free(light);
        return false;
    }
    std::vector<uint8_t> tile;
    const int32_t parts = SelectBuffer(NEXT)->count;
    TIX watch;
    // Draws every part into `into`, framed by zoom and shift.
    auto drawParts = [&](HTARGET into, float tileZoom, float tileShiftX, float tileShiftY, int w, int h,
                         const PictureTiler::Tile* t) {
        if (!engine->Gfx_BeginScene(into))
            return false;
        engine->Gfx_SetTransform(0, 0, tileShiftX, tileShiftY, 0, tileZoom, tileZoom);
        engine->Gfx_Clear(0);
        engine->Gfx_SetClipping(0, 0, w, h);
        // Only the parts: no overlays and no window scene.
        // A budget at a time, as the window draws, to report between budgets.
        renderCursor = 0;
        do {
            watch.Run(true);
            // Highlighted, the whole tile at once: the lit parts come after every other.
            if (highlighting)
                DrawLineageParts(nullptr, tileZoom, litParts);
            else
                DrawParts(&watch, tileZoom);
            if (progress && t)
                progress(t->Share(parts ? static_cast<double>(renderCursor) / parts : 1.0));
        } while (renderCursor < parts);
        engine->Gfx_EndScene();
        return true;
    };
    // In tone mode every tile takes its curve from one preview of the whole picture.
    gfxTone tone;
    if (toneMode.on) {
        const int shrink = ToneCurve::PreviewShrink(width, height);
        const int previewWidth = (width + shrink - 1) / shrink, previewHeight = (height + shrink - 1) / shrink;
        // The preview lies in the target's top-left corner; the blocks past it are unlit.
        std::vector<float> levels;
        int w = 0, h = 0;
        if (!drawParts(light, zoom / static_cast<float>(shrink), static_cast<float>(shiftX / shrink),
                       static_cast<float>(shiftY / shrink), previewWidth, previewHeight, nullptr) ||
            !engine->Target_ReadLevels(light, ToneCurve::PreviewBlock(previewWidth, previewHeight), &levels, &w, &h)) {
            error = "can't draw the preview of the picture";
            engine->Target_Free(target);
            engine->Target_Free(light);
            return false;
        }
        tone = ToneCurve::Choose(levels.data(), levels.size(), toneMode.brightness);
    }
    auto drawTile = [&](const PictureTiler::Tile& t, const uint8_t*& pixels, size_t& stride, std::string& message) {
        if (!drawParts(toneMode.on ? light : target, t.zoom, t.shiftX, t.shiftY, tileWidth, tileHeight, &t)) {
            message = "can't draw into the render target";
            return false;
        }
        if (toneMode.on) {
            if (!engine->Gfx_BeginScene(target)) {
                message = "can't draw into the render target";
                return false;
            }
            engine->Gfx_Clear(0);
            engine->Gfx_RenderTone(light, &tone);
            engine->Gfx_EndScene();
        }
        int w = 0, h = 0;
        if (!engine->Target_ReadPixels(target, &tile, &w, &h) || w != tileWidth || h != tileHeight) {
            message = "can't read the picture back";
            return false;
        }
        // The target holds colours weighted by their alpha: over black they stand as they
        // are, and the tiler makes them opaque.
        pixels = tile.data();
        stride = static_cast<size_t>(tileWidth) * 4;
        return true;
    };
    const bool drawn = tiler.Draw(drawTile, sink, error);
    engine->Target_Free(target);
    engine->Target_Free(light);
    return drawn;
}

void PictureRenderer::Highlight(PartRange lit)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    lit.first = std::clamp(lit.first, 0, next->count);
    lit.end = std::clamp(lit.end, lit.first, next->count);
    std::rotate(next->items + lit.first, next->items + lit.end, next->items + next->count);
    highlighting = true;
    litParts = {next->count - (lit.end - lit.first), next->count};
    // The drawing on the processor has no colours of its own to dim: the parts outside
    // take the dimmed copies of their pictures. The engine's drawing dims by colour.
    if (pixelEngine && registry) {
        const int32_t pictures = registry->GraphicsCount();
        for (int32_t i = 0; i < litParts.first; ++i)
            if (next->items[i].picture >= 0 && next->items[i].picture < pictures)
                next->items[i].picture += pictures;
        next->pictures |= PART_BUFFER::PictureBit(63);
    }
}
