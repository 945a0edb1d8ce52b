/*
 * Decides, before a generation is grown, whether it fits in memory, and words the refusal when it
 * does not. GenerationFitsInMemory reads the limits through the replaceable readMemoryLimits
 * pointer and passes them to MemoryRefusal with the depth the new generation would have. It keeps
 * the result in memoryRefusal, which is empty exactly when the generation fits. Address space is
 * checked before resident memory.
 */
#include "fractal/MemoryGuard.h"

#include <cstdio>

#include "fractal/GenerationCost.h"
#include "fractal/GenerationStep.h"
#include "fractal/MemoryLimits.h"

MemoryLimits (*readMemoryLimits)() = MemoryLimits::Read;
std::string memoryRefusal;

std::string ByteText(double bytes)
{
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    // Unit stops at TiB; 1572864 bytes divides twice to 1.5 and prints "1.5 MiB", while 10 and
    // above drop the decimal.
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 || bytes >= 10 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

std::string MemoryRefusal(const GenerationCost& cost, const MemoryLimits& limits, int generation)
{
    const std::string head =
        "Generation " + std::to_string(generation) + " (" + std::to_string(cost.parts) + " parts) not begun: it needs ";
    if (limits.addressSpaceLeft >= 0 && cost.arrayBytes > limits.addressSpaceLeft)
        return head + ByteText(static_cast<double>(cost.arrayBytes)) + " of address space, " +
               ByteText(static_cast<double>(limits.addressSpaceLeft)) + " are left under the process's limit";
    // Only chooses the wording: the control group's figure is named when it is what ResidentRoom
    // picks.
    const bool groupSmaller = limits.cgroupLeft >= 0 && (limits.available < 0 || limits.cgroupLeft < limits.available);
    const int64_t room = limits.ResidentRoom();
    if (room >= 0 && cost.peakResidentBytes > room)
        return head + ByteText(static_cast<double>(cost.peakResidentBytes)) + " of memory, " +
               ByteText(static_cast<double>(room)) +
               (groupSmaller ? " are left under the control group's limit" : " are available");
    return "";
}

bool GenerationFitsInMemory(const GenerationCost& cost)
{
    // The depth plus one is the generation about to be grown.
    memoryRefusal = MemoryRefusal(cost, readMemoryLimits(), GenerationDepth() + 1);
    return memoryRefusal.empty();
}
