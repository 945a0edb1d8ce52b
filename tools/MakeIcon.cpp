// vornaly_make_icon OUTDIR NAME SIZE...
// Draws the program's icon from its own pictures at each SIZE and writes it as
// OUTDIR/SIZExSIZE/apps/NAME.png, the layout of an icon theme: a ring of tinted
// petals around a star, with dots and a glow, on a dark tile with rounded corners.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/Canvas.h"
#include "tools/Picture.h"

namespace {

constexpr float PI = 3.14159265f;

float Float(int v)
{
    return static_cast<float>(v);
}

const Picture& Find(const std::vector<Picture>& pictures, const std::string& name)
{
    for (const Picture& p : pictures)
        if (p.name == name)
            return p;
    std::fprintf(stderr, "vornaly_make_icon: no picture %s\n", name.c_str());
    std::exit(1);
}

// Coverage of a square tile of the given size with corners rounded by a fifth of it,
// smoothed over one pixel.
std::vector<float> RoundedTile(int size)
{
    std::vector<float> coverage(static_cast<size_t>(size) * static_cast<size_t>(size));
    const float half = Float(size) * 0.5f, radius = Float(size) * 0.2f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float qx = std::abs(Float(x) + 0.5f - half) - (half - radius);
            float qy = std::abs(Float(y) + 0.5f - half) - (half - radius);
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
            coverage[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                std::clamp(radius - outside + 0.5f, 0.0f, 1.0f);
        }
    return coverage;
}

// One colour of a smooth palette like the program's, for t in 0..1.
Rgb Palette(float t)
{
    float a = t * 2.0f * PI;
    return {0.6f + 0.4f * std::sin(a), 0.55f + 0.4f * std::sin(2 * a + 2.0f), 0.6f + 0.4f * std::sin(3 * a + 4.0f)};
}

bool WriteIcon(const std::vector<Picture>& pictures, int size, const std::string& path)
{
    const Picture& glow = Find(pictures, "glow.png");
    const Picture& petal = Find(pictures, "petal.png");
    const Picture& star = Find(pictures, "star.png");
    const Picture& dots = Find(pictures, "dots.png");
    MipChain glowMips(glow), petalMips(petal), starMips(star), dotMips(dots);

    const float s = static_cast<float>(size), c = s * 0.5f;
    Canvas canvas(size, size, {0.05f, 0.04f, 0.10f});
    canvas.Draw(glow, glowMips, c, c, 0.0f, 0.95f * s / Float(glow.width), {0.25f, 0.2f, 0.6f}, true);
    // Twelve petals pointing outwards, their colours wandering round the palette.
    for (int i = 0; i < 12; ++i) {
        float theta = Float(i) * PI / 6.0f;
        float r = 0.25f * s;
        canvas.Draw(petal, petalMips, c + r * std::cos(theta), c + r * std::sin(theta), theta + PI / 2,
                    0.30f * s / Float(petal.height), Palette(Float(i) / 12.0f), i % 2 == 0);
    }
    for (int i = 0; i < 6; ++i) {
        float theta = Float(i) * PI / 3.0f + PI / 12.0f;
        float r = 0.40f * s;
        canvas.Draw(dots, dotMips, c + r * std::cos(theta), c + r * std::sin(theta), theta,
                    0.11f * s / Float(dots.width), Palette(0.5f + Float(i) / 12.0f), true);
    }
    canvas.Draw(star, starMips, c, c, 0.0f, 0.34f * s / Float(star.width), {1.0f, 0.85f, 0.35f}, true);
    return canvas.WriteWithAlpha(path, RoundedTile(size));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTDIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    std::vector<Picture> pictures = MakePictures();
    for (int i = 3; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "vornaly_make_icon: size %s is not in 16..1024\n", argv[i]);
            return 2;
        }
        std::string edge = std::to_string(size);
        std::filesystem::path folder = std::filesystem::path(argv[1]) / (edge + "x" + edge) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::string path = (folder / (std::string(argv[2]) + ".png")).string();
        if (error || WriteIcon(pictures, size, path)) {
            std::fprintf(stderr, "vornaly_make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
