// vornaly_make_pictures OUTDIR [--preview PREVIEWDIR]
// Writes every picture into OUTDIR. With --preview it also writes, into PREVIEWDIR, a contact
// sheet (each picture tinted on a dark ground, large and small) and a scatter of many small,
// turned, tinted copies composited the way the program draws them, for looking at the set.

#include "tools/Canvas.h"
#include "tools/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

Rgb RandomColour(std::mt19937& rng)
{
    std::uniform_int_distribution<int> channel(40, 255);
    return {static_cast<float>(channel(rng)) / 255.0f, static_cast<float>(channel(rng)) / 255.0f,
            static_cast<float>(channel(rng)) / 255.0f};
}

bool WritePreview(const std::vector<Picture>& pictures, const std::string& dir)
{
    std::vector<MipChain> mips;
    for (const Picture& p : pictures)
        mips.emplace_back(p);
    std::mt19937 rng(12345);

    // Contact sheet: each picture at a quarter of its size, then at 32, 16 and 8 pixels, in a tint of its own.
    const int cell = 272, columns = 4;
    int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    Canvas sheet(cell * columns, cell * rows, {0.06f, 0.06f, 0.08f});
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        float ox = static_cast<float>((i % columns) * cell), oy = static_cast<float>((i / columns) * cell);
        Rgb tint = RandomColour(rng);
        sheet.Draw(p, mips[i], ox + 128, oy + 128, 0.0f, 0.25f, tint, i % 2 == 0);
        float small[] = {32.0f, 16.0f, 8.0f};
        for (int k = 0; k < 3; ++k) {
            float scale = small[k] / static_cast<float>(std::max(p.width, p.height));
            const float row = static_cast<float>(k);
            sheet.Draw(p, mips[i], ox + 262 - 0.5f * small[k], oy + 20 + 50.0f * row, 0.3f * row, scale, tint,
                       i % 2 == 0);
        }
    }
    bool failed = sheet.Write(dir + "/contact.png");

    // Scatter: many copies of 2 to 30 pixels, half of them additive, in a random palette.
    Canvas scatter(800, 800, {0.0f, 0.0f, 0.0f});
    // A smooth palette like the program's: channels wander slowly over the indices.
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; ++i) {
        float t = static_cast<float>(i) / 256.0f * 6.2832f;
        palette.push_back(
            {0.6f + 0.4f * std::sin(t), 0.55f + 0.4f * std::sin(2 * t + 2.0f), 0.6f + 0.4f * std::sin(3 * t + 4.0f)});
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 9000; ++n) {
        size_t i = rng() % pictures.size();
        const Picture& p = pictures[i];
        // Copies swirl round the centre in arms so that overlap looks like a composition.
        float t = unit(rng);
        float arm = static_cast<float>(rng() % 5);
        float radius = 380.0f * std::sqrt(t);
        float theta = arm * 1.2566f + t * 7.0f + 0.25f * (unit(rng) - 0.5f);
        float size = 2.0f + 28.0f * unit(rng) * unit(rng);
        scatter.Draw(p, mips[i], 400 + radius * std::cos(theta), 400 + radius * std::sin(theta), unit(rng) * 6.2832f,
                     size / static_cast<float>(std::max(p.width, p.height)),
                     palette[static_cast<size_t>(t * 255) % 256], i % 2 == 0);
    }
    failed |= scatter.Write(dir + "/scatter.png");

    // The middle of the scatter blown up four times, to judge single small copies.
    Canvas zoom(800, 800, {0.0f, 0.0f, 0.0f});
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
            zoom.pixels[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] =
                scatter.pixels[static_cast<size_t>(y / 4 + 200) * 800 + static_cast<size_t>(x / 4 + 450)];
    failed |= zoom.Write(dir + "/zoom.png");
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--preview") == 0)) {
        std::fprintf(stderr, "usage: %s OUTDIR [--preview PREVIEWDIR]\n", argv[0]);
        return 2;
    }
    std::vector<Picture> pictures = MakePictures();
    for (const Picture& p : pictures) {
        std::string path = std::string(argv[1]) + "/" + p.name;
        if (WritePicturePng(p, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (argc == 4 && WritePreview(pictures, argv[3])) {
        std::fprintf(stderr, "cannot write the preview into %s\n", argv[3]);
        return 1;
    }
    return 0;
}
