#pragma once

#include <string>

#include "fractal/CodeHistory.h"
#include "fractal/CompositionCode.h"

// The compositions shown in this run, each kept as its code.
extern CodeHistory codeHistory;

// Runs after UpdateFrame: records a new composition or colouring in the history, carries out the frame's
// window requests (clipboard, save, history walk) in order, goes on with a save that
// waits for its parts, and gives render the code of what is shown now.
void RunWindowCommands();

// Shows a code as a new picture: the picture shown until now stays in the history as
// it is now, and the code's goes after it, dropping those ahead of the one shown. Every
// way of bringing up a picture by its code goes through here (the clipboard now; a
// chosen variation or a gallery later). Gives the notice to show: "Code shown", or
// what differs (CompositionCode::Show).
std::string EnterPicture(const CompositionCode& code);

// The code of what the document shows, made with the pictures loaded; empty when it
// shows no composition.
std::string ShownCode();

// Forgets the history, any save waiting and the last picture saved.
void ResetWindowCommands();
