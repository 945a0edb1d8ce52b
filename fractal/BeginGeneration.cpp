#include "fractal/BeginGeneration.h"

#include <cstdint>

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"

void BeginGeneration()
{
    SPRITE& doc = document;
    if (doc.generationsDone < doc.generationsBegun)
        return;
    bool tab = frameInput.Held(KEY_TAB);
    int32_t newest = PartCapacity(NEXT);
    // No first generation (its array could not be had): nothing to grow from, and the
    // key delay is left alone so that N, B and X still answer.
    if (newest <= 0)
        return;
    if (newest >= doc.autoLimit && !(tab && nextKeyTime < frameTime))
        return;
    if (StartGeneration() && tab) {
        doc.autoMode = 0;
        QueueSound(effectIteration, 50);
    }
    nextKeyTime = frameTime + keyDelay;
}
