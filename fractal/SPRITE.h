#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fractal/CompositionGenome.h"
#include "fractal/PALETTE_ENTRY.h"
#include "fractal/PART.h"
#include "fractal/RandomStreams.h"
#include "engine/Engine.h"

// Flags of SPRITE::Generate; 127 renews everything.
constexpr uint8_t GEN_TRANSFORMS = 1;
constexpr uint8_t GEN_PALETTE = 2;
constexpr uint8_t GEN_RESET = 8;
constexpr uint8_t GEN_ALL = 127;

// The fractal document: the composition, the growth counters, the palette and the view.
class SPRITE {
public:
    // A named object owned by the document; its deleter frees it with the entry.
    using Object = std::unique_ptr<void, void (*)(void*)>;

    // Named objects owned by the document, unsorted, duplicates accepted.
    std::vector<std::pair<std::string, Object>> objects;
    // 2..5 once generated.
    int32_t transformCount = 0;
    // Entries from transformCount on have picture -1.
    PART transforms[5] = {};
    // Factor on every part's drawn scale.
    double partScale = 0;
    int32_t generationsDone = 0;
    // A generation step is under way while this exceeds generationsDone.
    int32_t generationsBegun = 0;
    // Below this size of the newest generation the next begins by itself.
    int32_t autoLimit = 0;
    PALETTE_ENTRY palette[256] = {};
    // 0..255; stepped by Space, read by no colouring rule.
    int32_t paletteShift = 0;
    double zoom = 0;
    double panX = 0;
    double panY = 0;
    // Non-zero: the view fits itself to the picture.
    int32_t autoMode = 0;
    // The seeds of what is shown: transform and mutation as the transforms were last
    // built, palette as the palette was last built. A new palette reseeds all three
    // streams but leaves the transforms, so lastStreamSeeds alone cannot say this.
    StreamSeeds seeds = {0, 0, 0};
    // The number of pictures the transforms' pictures were drawn from when they were
    // last built: the registry's then, or the count given to Generate.
    int32_t pictureCount = 0;
    // The palette walk's start and step per channel, as BuildPalette drew them or a
    // genome gave them.
    int32_t paletteStart[3] = {};
    int32_t paletteStep[3] = {};
    // The transforms or the palette came from a genome (a variation), not from the
    // seeds alone: only a code that holds the genome reproduces what is shown.
    bool varied = false;
    // A picture drawn with the other blend than its place among the pictures gives it:
    // a code that names its pictures by content found one at a place of the other blend.
    // Parts of picture `index` (past the registry's pictures when it was made) draw
    // picture `source` with its blend turned over; an entry takes the place of any
    // picture registered at `index` since. Cleared by a new composition.
    struct PictureTwin {
        int32_t index;
        int32_t source;
    };
    std::vector<PictureTwin> twins;

    SPRITE() = default;
    ~SPRITE() { Clear(); }
    SPRITE(const SPRITE&) = delete;
    SPRITE& operator=(const SPRITE&) = delete;

    // Frees the entry's object and deletes the entry; positions out of range are ignored.
    void DeleteAt(int32_t position);
    void Clear();

    // Reseeds the streams from the runtime generator, then renews what the flags say
    // and places the first generation into NEXT.
    void Generate(uint8_t flags);
    // The same with the three stream seeds given instead of drawn.
    void Generate(uint8_t flags, const StreamSeeds& seeds);
    // The same, the transforms' pictures drawn as from `pictures` pictures whatever the
    // registry holds: the draws of every stream are those of a set of that many.
    void Generate(uint8_t flags, const StreamSeeds& seeds, int32_t pictures);

    // Puts picture `pictures[i]` on transform i (of transformCount) and takes the twins,
    // then places the first generation into NEXT again; the rest stays as it is.
    void PutPictures(const int32_t (&pictures)[5], const std::vector<PictureTwin>& twins);

    // Parts of this picture are drawn additive (else alpha-blended), as the registry's
    // sprite or a twin says; false for a picture that is neither.
    bool DrawnAdditive(int32_t picture) const;
    // The registry's picture that parts of this picture show: a twin's source, or itself.
    int32_t SourcePicture(int32_t picture) const;

    // The composition's transforms and palette walk.
    CompositionGenome Genome() const;
    // Takes the genome's transforms and palette in place of the seeds' (as Generate with
    // GEN_ALL does, the streams untouched) and places the first generation into NEXT.
    // The document is `varied` from then on, until the next Generate of its transforms.
    void Adopt(const CompositionGenome& genome);

    // The palette walk: from the start values, each entry adds the channel's step and
    // reflects at 40 and 255, turning the step round. value and step are updated.
    static void WalkPalette(PALETTE_ENTRY (&palette)[256], int32_t (&value)[3], int32_t (&step)[3]);

private:
    // `pictures` < 0: as many as the registry holds.
    void Renew(uint8_t flags, int32_t pictures);
    void Reset();
    void PlaceFirstGeneration();
    void BuildTransforms(int32_t pictures);
    void MutateTransforms();
    void BuildPalette();
    void PlayCompositionSound();
};

// The one document of the program.
extern SPRITE document;

// Channel of the last composition sound.
extern HCHANNEL soundChannel;
// The last three composition sounds picked (0..5), most recent first; -1 for none.
extern int32_t lastSounds[3];

// Clears what a new composition replaces: the registry's scene objects, the document's
// objects, and the time base of the frame handler.
void ResetScene();
