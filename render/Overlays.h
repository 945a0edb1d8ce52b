#pragma once

#include <string>

// The help text of the information overlay: 23 lines, no line feed after the last.
extern const char* const helpText;

// Shown in the middle of the window while the registry holds no picture: where the
// user can put some. Start-up sets it.
extern std::string noPicturesText;

// The overlays of the screen scene, drawn over the shown target: the title and help
// text while the left button is held, and the part count while Tab or I is held, while
// parts of the generation are still to be drawn, and for a while after (infoUntil),
// with the code of the picture under it; and the notice of the moment (render/Notice.h)
// at the bottom.
void DrawOverlays();

// The code of what is shown, for the part-count overlay; set by the frame loop, empty
// when nothing is shown. Codes hold no per cent sign.
extern std::string shownCode;
