#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What one frame shows on the screen besides the target's pixels: where the target
// stands and what each overlay says. Two frames with equal ShownScreens over an
// unchanged target show the same pixels.
struct ShownScreen {
    // The target's top-left corner on the screen, in logical pixels.
    float targetX = 0;
    float targetY = 0;
    // The title and help, while the left button is held.
    bool help = false;
    // Where to put pictures, while there are none.
    bool noPictures = false;
    // The part-count overlay's text (with the code under it); empty while it does not show.
    std::string partCount;
    // The next generation's cost under the part count; empty while it does not show.
    std::string nextGeneration;
    // The lineage explorer's line, while it shows a part or looks for one.
    std::string lineage;
    // The notice's text, while one shows.
    std::optional<std::string> notice;
    // The version of the image grid shown instead of the picture (ImageGrid::Version);
    // 0 for none.
    uint64_t imageGrid = 0;

    bool operator==(const ShownScreen&) const = default;
};
