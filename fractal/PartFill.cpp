/*
 * Estimates the drawing work of parts, in units of sub-pixel parts, under a View built by Current.
 * OfPart prices one part. OfParts and OfChildren apply that price over an even sample through
 * Sampled; OfChildren prices the children each parent would grow under every transform without
 * growing them.
 */
#include "fractal/PartFill.h"

#include <algorithm>
#include <cmath>

#include "state/App.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "drawing/gfxSprite.h"

namespace {

float Texels(const PartFill::View& view, int32_t picture)
{
    // An index outside the list has 0 texels, which OfPart prices at 0.
    return picture >= 0 && static_cast<size_t>(picture) < view.pictureTexels.size()
               ? view.pictureTexels[static_cast<size_t>(picture)]
               : 0.0f;
}

// The sum of each(part) over an even sample of the parts, scaled up to all of them.
template <typename Each> double Sampled(const PART* parts, int32_t count, Each each)
{
    if (!parts || count <= 0)
        return 0;
    const int32_t looked = std::min(count, PartFill::sampled);
    double sum = 0;
    for (int32_t k = 0; k < looked; ++k)
        sum += each(parts[static_cast<int64_t>(k) * count / looked]);
    return sum * count / looked;
}

} // namespace

double PartFill::OfPart(float scale, float texels, const View& view)
{
    // The negated test also sends NaN to 0.
    if (!(texels > 0))
        return 0;
    // Scale 0.01, 1 pixel per unit and a 512 by 512 picture give side 5.12, so 4 + 6.12^2 / 16,
    // about 6.34.
    const double side = std::fabs(static_cast<double>(scale)) * view.pixelsPerUnit * std::sqrt(texels);
    if (side < 1)
        return 1;
    return quadSetup + std::min((side + 1) * (side + 1), std::max(1.0, view.mostPixels)) / pixelsPerPart;
}

double PartFill::OfParts(const PART* parts, int32_t count, const View& view)
{
    return Sampled(parts, count,
                   [&](const PART& part) { return OfPart(part.scale, Texels(view, part.picture), view); });
}

double PartFill::OfChildren(const PART* parts, int32_t count, const PART* transforms, int32_t transformCount,
                            const View& view)
{
    return Sampled(parts, count, [&](const PART& part) {
        double sum = 0;
        for (int32_t t = 0; t < transformCount; ++t)
            sum += OfPart(part.scale * transforms[t].scale, Texels(view, transforms[t].picture), view);
        return sum;
    });
}

PartFill::View PartFill::Current()
{
    View view;
    for (int i = 0; registry && i < registry->GraphicsCount(); ++i) {
        const KIVO_GRAPHICS* picture = registry->GetGraphics(i);
        // The first picture without a sprite ends the list, so later indices get 0 texels.
        if (!picture || !picture->sprite)
            break;
        view.pictureTexels.push_back(picture->sprite->width * picture->sprite->height);
    }
    view.pixelsPerUnit = document.zoom * document.partScale;
    view.mostPixels = baseWidth * baseHeight;
    return view;
}
