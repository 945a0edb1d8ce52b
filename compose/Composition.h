#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fractal/PALETTE_ENTRY.h"
#include "fractal/PART.h"
#include "fractal/RandomStreams.h"

class ComposeOptions;

// One composition as vornaly-render makes and reports it: composed by the program's own
// Generate with all flags and grown by its own generation step, without frame budget.
class Composition {
public:
    // The figures of one complete generation, as NEXT holds them.
    struct Generation {
        int32_t parts;
        float minX, maxX, minY, maxY;
        float minScale, maxScale;
        // The document's partScale once the generation is complete.
        double partScale;
    };

    StreamSeeds seeds = {0, 0, 0};
    int32_t pictureCount = 0;
    int32_t transformCount = 0;
    PART transforms[5] = {};
    PALETTE_ENTRY palette[256] = {};
    // Index 0 is the first generation that Generate places.
    std::vector<Generation> generations;
    // Growth ended because a generation's array could not be allocated.
    bool outOfMemory = false;
    // The parts of the generations that the options ask to grow, known once Compose has
    // placed the first generation (before its first progress).
    double plannedParts = 0;

    // The growth's share of the time that growing `parts` and drawing them into a
    // picture of `pixels` take, for one progress over both. The drawing's cost holds its
    // PNG encoding, done beside it.
    static double GrowthShare(double parts, double pixels);

    // Growth was not begun, or ended, because a generation asked for does not fit in
    // the memory the process may use; why, with the figures.
    std::string memoryRefusal;

    // Composes and grows with the given options, on a null engine as `engine`; creates
    // the global registry with pictureCount pictures (or those of pix/) and leaves it,
    // the document and the part buffers in place for WriteJson. `progress`, when given,
    // hears a few times a second of the share of the growth done, 0..1, counted in the
    // parts of the generations that the options ask for.
    void Compose(const ComposeOptions& options, const std::function<void(double done)>& progress = {});

    // The pictures a composition without a picture count is made from, as "pix\NAME":
    // the PNG files of pix/ in the working folder or, when it has no pix/, in the data
    // folder that the window takes its pictures from.
    static std::vector<std::string> PictureFiles();
    // One line on where no picture was found, naming the folders looked in.
    static std::string NoPicturesMessage();

    // One JSON object; with parts, every part of the last generation (the NEXT buffer);
    // with a code, the composition code of the picture drawn. "next" tells what one
    // generation more would take, at the rates measured in this run (GenerationCost).
    void WriteJson(FILE* out, bool withParts, const std::string& code) const;
};
