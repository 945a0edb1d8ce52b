#pragma once

#include <cstdint>

class WorkRates;

// What the next generation will take, told before it is begun: its parts, the memory
// its array takes, and the time to grow and to draw it as the work measured so far says
// (WorkRates: growth by parents and children, drawing by the work of its parts, PartFill).
//
// Memory: the array of parts * sizeof(PART) bytes is taken as address space at once,
// and becomes resident as the children are written. Growth gives the parents' pages
// back as it goes (ParentsGivenBack), and the buffer that the new array replaces (the
// generation before the parents) is freed when the generation begins; both are taken
// off the resident growth.
struct GenerationCost {
    int64_t parents = 0;
    int64_t parts = 0;
    // Address space the new array takes.
    int64_t arrayBytes = 0;
    // How much the resident memory grows from before the generation is begun to when
    // it is complete.
    int64_t residentBytes = 0;
    // The most the resident memory stands above where it stood before, while it grows.
    int64_t peakResidentBytes = 0;
    double growSeconds = 0;
    double drawSeconds = 0;
    // More parts than a generation may have: it is never begun.
    bool beyondLimit = false;

    // A generation grown from `parents` parts by `transformCount` transforms, replacing
    // a buffer of `replacedParts` parts (the generation before the parents, whose own
    // parents' pages growth gave back as well), its parts `work` to draw (PartFill),
    // at the given rates' models.
    static GenerationCost Predict(int64_t parents, int32_t transformCount, int64_t replacedParts,
                                  const WorkRates& rates, double work = 0);
    // The generation that would be begun next from the part buffers and the document as
    // they stand, in the view of the moment, at the rates of this process.
    static GenerationCost OfNextGeneration();
};
