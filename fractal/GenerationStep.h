#pragma once

#include <cstdint>

// Generation control: NEXT's array begun, the growth of CURRENT into it stepped within
// the frame's budget, and its depth counted. The children come from GrowIntoBuffer;
// when to begin (the input rule) is BeginGeneration's, the part size's is PartScale's.

// No generation has more parts than this.
constexpr int32_t maxItems = 1 << 24;
// Milliseconds of each frame that the growth may take.
constexpr double stepBudget = 20.0;

// Begins the next generation without asking for input: NEXT becomes an empty array of
// transformCount times as many parts, the old NEXT becomes CURRENT, the cursors go
// back to 0. Refused, changing nothing, past maxItems or when the array cannot be had.
// The memory guard (fractal/MemoryGuard.h) may refuse it too, with its reason in
// memoryRefusal.
bool StartGeneration();
// How many generations deep NEXT is: 1 for the first generation that Generate places,
// one more for each generation begun since; 0 when NEXT is not a whole generation
// (nothing generated, or the first generation's array could not be had).
int32_t GenerationDepth();
// Completes the generation under way, then begins and grows generations, without
// input and without the frame's time budget, until NEXT is `generation` deep or the
// next one is refused. Returns the depth reached. The frame's stepTimer is kept.
int32_t GrowToGeneration(int32_t generation);
// Parents whose children GrowStep makes between two readings of the stopwatch.
constexpr int32_t stepClockParents = 256;
// Grows the generation under way, stepClockParents parents at a time, until it is
// complete or the frame's stepTimer passes stepBudget. Without a running stepTimer
// (null) the generation is grown to completion.
void GrowStep();
// How many of `parents` parents GrowStep gives back to the system (ReleaseParts) as
// it grows their children: those grown two spans at a time on two threads.
int64_t ParentsGivenBack(int64_t parents);
// The parents grown between two releases of their memory.
int64_t ParentsPerRelease();
