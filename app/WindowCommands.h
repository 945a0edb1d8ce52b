#pragma once

#include <string>

#include "engine/FrameInput.h"

#include "fractal/CodeHistory.h"
#include "fractal/CompositionCode.h"

// The compositions shown in this run, each kept as its code.
extern CodeHistory codeHistory;

// Runs after UpdateFrame: records a new composition or colouring in the history, carries out the frame's
// window requests (clipboard, save, history walk) in order, goes on with a save that
// waits for its parts, and gives render the code of what is shown now.
void RunWindowCommands();

// Runs before UpdateFrame: the grid that covers the window takes the frame's input
// first, here alone. The gallery (G, PictureGallery::Handle): paging, a click that opens
// a picture (shown with this frame's window commands), Escape or G that closes it. The
// variations (V, VariationCells::Handle): a click that takes one (with this frame's
// window commands), Ctrl+wheel for their strength, V or Escape that closes them. The
// picture and its controls beneath then see no button and no wheel, and no key but X;
// under the variations also Ctrl+C and Ctrl+V, the history's Backspace, Left and Right,
// and G. Keys held as a grid closes reach the picture only after they are released.
void RunGridInput(FrameInput& input);

// The gallery shows.
bool GalleryShows();

// Shows a code as a new picture: the picture shown until now stays in the history as
// it is now, and the code's goes after it, dropping those ahead of the one shown. Every
// way of bringing up a picture by its code goes through here (the clipboard now; a
// chosen variation or a gallery later). Gives the notice to show: "Code shown", or
// what differs (CompositionCode::Show).
std::string EnterPicture(const CompositionCode& code);

// The code of what the document shows, made with the pictures loaded; empty when it
// shows no composition.
std::string ShownCode();

// Closes the gallery; forgets the history, any save waiting and the last pictures saved.
void ResetWindowCommands();
