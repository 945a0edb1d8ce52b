#pragma once

#include <cstdint>

#include "fractal/WorkModel.h"

// How fast this run grows and draws parts, measured as it goes. The rates: the parts
// made (or drawn) and the seconds they took, summed over the last few seconds of work so
// that they follow what the program does now. The models, which predict: the time of a
// generation's growth from its parents and children, and of its drawing from the work
// its parts are to draw (PartFill, in parts under a pixel), fitted to the last generations grown
// and drawn (WorkModel, with the trend of their cost per unit in their parts), the
// drawing on the processor and through the engine apart.
// Until something is measured, each is a default slower than any machine the program
// runs on draws or grows, so that a prediction errs on the long side.
class WorkRates {
public:
    // Parts per second: the growth rule computed literally runs at about 17 M/s on
    // the machines measured, the window's software renderer draws about 10 M/s.
    static constexpr double defaultGrowthRate = 10e6;
    static constexpr double defaultDrawingRate = 1e6;
    // The seconds of work the rates are taken over; older work counts less.
    static constexpr double memorySeconds = 4.0;
    // A parent takes as long to turn as a child to write.
    static constexpr double parentPerChild = 1.0;
    // The drawing a frame does, as the renderer's budget has it.
    static constexpr double frameWorkSeconds = 0.030;
    // The shortest generations whose costs show how the cost per unit moves with the
    // parts (WorkModel's trend): shorter ones are ruled by what they take besides.
    static constexpr double growthTrendSeconds = 0.002;
    static constexpr double drawingTrendSeconds = frameWorkSeconds;

    // Where parts are drawn: the two cost differently per part and per pixel.
    enum class Drawer { throughEngine, onProcessor };

    // `parents` grew `parts` children of the generation in `buffer`.
    void RecordGrowth(int64_t parts, double seconds, int64_t parents = 0, const void* buffer = nullptr);
    // `parts` of the generation in `buffer` (of generationParts parts; 0: the parts drawn
    // in its frames together), `work` to draw as PartFill counts it (0: as many parts
    // under a pixel), were drawn by `drawer` in `seconds`, in a frame that took
    // frameSeconds in all (0: not known).
    void RecordDrawing(int64_t parts, double seconds, double work = 0, Drawer drawer = Drawer::throughEngine,
                       const void* buffer = nullptr, double frameSeconds = 0, int64_t generationParts = 0);
    double GrowthRate() const { return Rate(growth, defaultGrowthRate); }
    double DrawingRate() const { return Rate(drawing, defaultDrawingRate); }
    bool GrowthMeasured() const { return growth.seconds > 0; }
    bool DrawingMeasured() const { return drawing.seconds > 0; }
    // The seconds the models give a generation of `parts` grown from `parents`, and
    // drawn, `work` as PartFill counts it (0: as many parts under a pixel), by the drawer
    // that drew last: the drawing itself, in frames
    // of frameWorkSeconds of it each (at least one), and the rest of each frame (the
    // upload, the screen, the overlays) as the frames that drew took it.
    double GrowSeconds(int64_t parents, int64_t parts) const;
    double DrawSeconds(int64_t parts, double work) const;
    void Reset();
    // The models, for a look at their costs.
    const WorkModel& GrowthModel() const { return growthModel; }
    const WorkModel& DrawingModel() const { return drawingModels[static_cast<int>(lastDrawer)]; }
    double FrameRest() const { return frameRest[static_cast<int>(lastDrawer)]; }

private:
    struct Sums {
        double parts = 0;
        double seconds = 0;
    };
    static void Record(Sums& sums, int64_t parts, double seconds);
    static double Rate(const Sums& sums, double fallback);

    Sums growth, drawing;
    // Children and parents. A child costs more as the arrays grow past the memory the
    // allocator holds (their pages come afresh), never less.
    WorkModel growthModel{1.0 / defaultGrowthRate, parentPerChild, growthTrendSeconds, 0, WorkModel::mostSlope};
    // The work of drawing (PartFill), by drawer. A unit costs less as the parts crowd
    // the target (more of them land on pixels already covered), never more.
    WorkModel drawingModels[2] = {{1.0 / defaultDrawingRate, 0, drawingTrendSeconds, -WorkModel::mostSlope, 0},
                                  {1.0 / defaultDrawingRate, 0, drawingTrendSeconds, -WorkModel::mostSlope, 0}};
    // The seconds of a frame that drew besides its drawing, by drawer; negative until
    // measured.
    double frameRest[2] = {-1, -1};
    Drawer lastDrawer = Drawer::throughEngine;
};

// The rates of this process: the frame handler records the growth, the renderer the
// drawing, vornaly-render both.
extern WorkRates workRates;
