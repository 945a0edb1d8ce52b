#pragma once

// Puts every global of the fractal engine back to its state at program load: the
// streams, the document, both buffers (freed), the cursors, the sound history, the
// time base, the drag state, the window requests and the status message. For tests and tools that run several
// compositions.
void ResetFractalGlobals();
