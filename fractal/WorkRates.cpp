/*
 * Keeps this run's measured rates and its predictive models for growth and drawing. Record adds to
 * sums that decay, and their ratio gives each rate. RecordGrowth and RecordDrawing also feed
 * WorkModel records keyed by the generation's buffer. Drawing keeps one model per drawer, together
 * with a smoothed share of each frame spent outside the drawing. GrowSeconds and DrawSeconds query
 * the models; DrawSeconds uses whichever drawer recorded last.
 */
#include "fractal/WorkRates.h"

#include <algorithm>
#include <cmath>

// The one instance of the process.
WorkRates workRates;

void WorkRates::Record(Sums& sums, int64_t parts, double seconds)
{
    // Records that have no parts, no time or NaN seconds change nothing.
    if (parts <= 0 || !(seconds > 0))
        return;
    sums.parts += static_cast<double>(parts);
    sums.seconds += seconds;
    // Scaled down together, the sums keep their ratio and weigh new work more.
    if (sums.seconds > memorySeconds) {
        const double keep = memorySeconds / sums.seconds;
        sums.parts *= keep;
        sums.seconds *= keep;
    }
}

double WorkRates::Rate(const Sums& sums, double fallback)
{
    // The rate comes from the sums only once both are positive; before that, the default is
    // returned.
    return sums.seconds > 0 && sums.parts > 0 ? sums.parts / sums.seconds : fallback;
}

void WorkRates::RecordGrowth(int64_t parts, double seconds, int64_t parents, const void* buffer)
{
    // Children are passed as x1 and parents as x2, with no parts, so the record's parts become its
    // summed children.
    Record(growth, parts, seconds);
    if (parts > 0)
        growthModel.Record(buffer, static_cast<double>(parts), static_cast<double>(parents), seconds);
}

void WorkRates::RecordDrawing(int64_t parts, double seconds, double work, Drawer drawer, const void* buffer,
                              double frameSeconds, int64_t generationParts)
{
    Record(drawing, parts, seconds);
    if (parts <= 0 || !(seconds > 0))
        return;
    // The drawer's enum value indexes the two models and the two frame rests.
    const auto d = static_cast<size_t>(drawer);
    // When `work` is 0, the parts drawn serve as the units. When generationParts is 0, the record
    // falls back to its own summed units as its parts.
    drawingModels[d].Record(buffer, work > 0 ? work : static_cast<double>(parts), 0, seconds,
                            static_cast<double>(generationParts));
    lastDrawer = drawer;
    // When frameSeconds is 0 (not known), or shorter than the drawing, the frame rest is left as
    // it is.
    if (frameSeconds >= seconds) {
        // A tenth of each new frame, so that the rest follows the load of the machine.
        const double rest = frameSeconds - seconds;
        // The first measurement, while the value is still negative, is taken as it is; later ones
        // are averaged in. For example, 0.010 followed by a rest of 0.020 gives 0.011.
        frameRest[d] = frameRest[d] < 0 ? rest : 0.9 * frameRest[d] + 0.1 * rest;
    }
}

double WorkRates::GrowSeconds(int64_t parents, int64_t parts) const
{
    // Children are passed as x1 and parents as x2, with no parts, so the cost is taken at the
    // number of children.
    return growthModel.Seconds(static_cast<double>(parts), static_cast<double>(parents));
}

double WorkRates::DrawSeconds(int64_t parts, double work) const
{
    const auto d = static_cast<size_t>(lastDrawer);
    const double partsSeconds =
        drawingModels[d].Seconds(work > 0 ? work : static_cast<double>(parts), 0, static_cast<double>(parts));
    // The drawing is split into frames of frameWorkSeconds, with at least one. For example, 0.07 s
    // gives ceil(2.33) = 3 frames, and with a rest of 0.005 the result is 0.085 s. A rest not yet
    // measured (negative) counts as 0.
    const double frames = std::max(1.0, std::ceil(partsSeconds / frameWorkSeconds));
    return partsSeconds + frames * std::max(0.0, frameRest[d]);
}

void WorkRates::Reset()
{
    growth = drawing = Sums{};
    growthModel.Reset();
    for (WorkModel& model : drawingModels)
        model.Reset();
    // -1 marks each frame rest as not yet measured.
    frameRest[0] = frameRest[1] = -1;
    lastDrawer = Drawer::throughEngine;
}
