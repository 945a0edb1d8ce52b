#include "app/ResourceLoading.h"

#include <new>
#include <string>
#include <vector>

#include "state/App.h"
#include "registry/KIVO.h"
#include "drawing/gfxFont.h"
#include "drawing/gfxSprite.h"

PictureSetFingerprint loadedPictures;

namespace {

// Adds a picture's name and file bytes to the fingerprint of the loaded set.
void AddToFingerprint(const std::string& name, const char* path)
{
    uint32_t size = 0;
    void* bytes = engine->Resource_Load(path, &size);
    loadedPictures.Add(name, bytes, bytes ? size : 0);
    if (bytes)
        engine->Resource_Free(bytes);
}

} // namespace

KIVO_GRAPHICS* RegisterPicture(const char* name, HTEXTURE texture, int counter, int width, int height)
{
    // The image's own size: the engine may hold it in a larger texture.
    const int imageWidth = engine->Texture_GetWidth(texture, true);
    const int imageHeight = engine->Texture_GetHeight(texture, true);
    KIVO_GRAPHICS* picture = registry->AddGraphics(name, texture, 0, 0, static_cast<float>(imageWidth),
                                                   static_cast<float>(imageHeight), 0, 0, 0);
    if (!picture || !picture->sprite || picture->sprite->GetTexture() == 0)
        return nullptr;
    if (width <= 0 || height <= 0) {
        width = imageWidth;
        height = imageHeight;
    }
    // The texture coordinates stay those of the whole image; only the drawn size changes.
    picture->sprite->width = static_cast<float>(width);
    picture->sprite->height = static_cast<float>(height);
    picture->sprite->SetColor(0xFFFFFFFF, -1);
    picture->sprite->SetBlendMode(counter % 2 != 0 ? BLEND_ALPHA : BLEND_ADDITIVE);
    picture->sprite->SetHotSpot(static_cast<float>(width / 2), static_cast<float>(height / 2));
    return picture;
}

void ReportFile(const char* name, const char* why)
{
    if (engine)
        engine->System_Log("vornaly: %s: %s\n", name, why);
}

bool FontUsable(const gfxFont* font, const char* description)
{
    if (!font) {
        ReportFile(description, "no memory for the font");
        return false;
    }
    if (!font->texture) {
        ReportFile(description, "missing, or its atlas picture cannot be loaded");
        return false;
    }
    for (const char* range : {"09", "AZ", "az"}) {
        for (int code = range[0]; code <= range[1]; ++code) {
            if (!font->glyphs[code]) {
                ReportFile(description, "has no glyph for every letter and digit");
                return false;
            }
        }
    }
    return true;
}

bool LoadGraphics()
{
    if (!engine || !registry)
        return true;

    // A font whose description or bitmap is missing still comes into being, empty.
    delete bigFont;
    bigFont = new (std::nothrow) gfxFont("graphics\\font.fnt");
    if (!bigFont)
        return true;
    delete smallFont;
    smallFont = new (std::nothrow) gfxFont("graphics\\fontsmall.fnt");
    if (!smallFont)
        return true;

    // Every entry of the search counts, folders too: the blend modes alternate by it.
    // A folder that cannot be listed is a failed load (the engine logs why), not an empty one.
    bool listingFailed = false;
    std::vector<gfxFileEntry> found = engine->Resource_FindFiles("pix\\*.png", &listingFailed);
    if (listingFailed)
        return true;
    loadedPictures = PictureSetFingerprint{};
    int counter = 0;
    for (const gfxFileEntry& entry : found) {
        if (!entry.isDirectory) {
            std::string path = "pix\\" + entry.name;
            HTEXTURE texture = engine->Texture_Load(path.c_str(), 0, true);
            if (!RegisterPicture(entry.name.c_str(), texture, counter)) {
                ReportFile(path.c_str(), "not a picture that can be loaded (a PNG of at most 8192 x 8192)");
                return true;
            }
            AddToFingerprint(entry.name, path.c_str());
        }
        ++counter;
    }
    return false;
}

bool LoadSounds()
{
    if (!engine)
        return true;
    struct Effect {
        const char* name;
        HEFFECT* handle;
    };
    const Effect effects[] = {
        {"sound\\one.mp3", &effectColors},         {"sound\\iter.mp3", &effectIteration},
        {"sound\\a1.mp3", &effectCompositions[0]}, {"sound\\a2.mp3", &effectCompositions[1]},
        {"sound\\a3.mp3", &effectCompositions[2]}, {"sound\\a4.mp3", &effectCompositions[3]},
        {"sound\\a5.mp3", &effectCompositions[4]}, {"sound\\a6.mp3", &effectCompositions[5]},
    };
    for (const Effect& effect : effects) {
        *effect.handle = engine->Effect_Load(effect.name, 0);
        if (*effect.handle == 0) {
            ReportFile(effect.name, "missing, or not a sound that can be played");
            return true;
        }
    }
    return false;
}
