/*
 * Builds and destroys a registry picture entry, which makes its own sprite over the given
 * rectangle of a texture and deletes it again.
 */
#include "registry/KIVO_GRAPHICS.h"

#include "drawing/gfxSprite.h"

KIVO_GRAPHICS::KIVO_GRAPHICS(const char* pictureName, HTEXTURE texture, float x, float y, float pictureWidth,
                             float pictureHeight, KIVO* registry, float minWidth, float minHeight,
                             int32_t pictureNumber)
    : name(pictureName ? pictureName : ""), number(pictureNumber),
      sprite(new gfxSprite(texture, x, y, pictureWidth, pictureHeight)), width(pictureWidth), height(pictureHeight),
      owner(registry)
{
    sprite->SetColor(0xFFFFFFFF, -1);
    sprite->SetBlendMode(BLEND_ALPHA);
    // A NaN minimum fails the comparison and leaves the given size.
    if (minWidth > this->width)
        this->width = minWidth;
    if (minHeight > this->height)
        this->height = minHeight;
}

KIVO_GRAPHICS::~KIVO_GRAPHICS()
{
    delete sprite;
}
