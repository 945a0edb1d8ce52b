#pragma once

#include <string>

struct GenerationCost;
class MemoryLimits;

// Where the memory guard takes the limits from before each generation; tests put
// figures of their own here. MemoryLimits::Read by default.
extern MemoryLimits (*readMemoryLimits)();

// Why the last generation refused for memory was not begun, with the figures; the
// window shows it and empties it, vornaly-render prints it.
extern std::string memoryRefusal;

// True when the generation fits: its array within the address space left, and its
// peak of resident memory within the memory available and the control group's limit.
// Otherwise false, with memoryRefusal set.
bool GenerationFitsInMemory(const GenerationCost& cost);

// The refusal for a generation of `cost` under `limits`, with the figures; empty when it
// fits. `generation` is the depth it would have (2 for the first one grown).
std::string MemoryRefusal(const GenerationCost& cost, const MemoryLimits& limits, int generation);

// Bytes as the user reads them: "384 MiB", "1.5 GiB", "12 KiB".
std::string ByteText(double bytes);
