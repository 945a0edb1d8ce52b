#pragma once

#include <string>

#include "fractal/CodeHistory.h"

// The compositions shown in this run, each kept as its code.
extern CodeHistory codeHistory;

// Runs after UpdateFrame: records a new composition or colouring in the history, carries out the frame's
// window requests (clipboard, save, history walk) in order, goes on with a save that
// waits for its parts, and gives render the code of what is shown now.
void RunWindowCommands();

// The code of what the document shows, made with the pictures loaded; empty when it
// shows no composition.
std::string ShownCode();

// Forgets the history and any save waiting.
void ResetWindowCommands();
