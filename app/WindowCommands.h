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

// Runs before UpdateFrame: while the gallery (G) shows, it takes the frame's input
// (PictureGallery::Handle): paging, a click that opens a picture (shown with this
// frame's window commands), Escape or G that closes it. The picture behind it then sees
// no key, button or wheel but X. Keys held as the gallery closes reach the picture only
// after they are released.
void RunGalleryInput(FrameInput& input);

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
