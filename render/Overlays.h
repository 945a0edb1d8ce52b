#pragma once

#include <cstdint>
#include <string>

#include "render/ShownScreen.h"

struct GenerationCost;

// The help text of the information overlay: 36 lines, no line feed after the last.
extern const char* const helpText;

// The colour of the dark translucent panel drawn behind every overlay text.
constexpr uint32_t overlayPanelColor = 0xC0000000;

// The line under the code of the part-count overlay.
constexpr const char* codeCopyHint = "Ctrl+C copies this code";

// Shown in the middle of the window while the registry holds no picture: where the
// user can put some. Start-up sets it.
extern std::string noPicturesText;

// The overlays of this frame's screen scene, into `shown`: the title and help text while
// the left button is held, and the part count while Tab or I is held, while parts of
// the generation are still to be drawn, and for a while after (infoUntil, which it keeps
// alive), with the code of the picture under it; and the notice of the moment
// (render/Notice.h; its frame is counted) at the bottom.
void FrameOverlays(ShownScreen* shown);
// Draws the overlays that `shown` holds over the shown target.
void DrawOverlays(const ShownScreen& shown);

// The code of what is shown, for the part-count overlay; set by the frame loop, empty
// when nothing is shown.
extern std::string shownCode;

// The line of the part-count overlay that tells what the next generation will take.
// It ends the part count's block (after the code and its hint), unless the next
// generation is past the limit.
std::string NextGenerationLine(const GenerationCost& cost);
