#pragma once

#include <vector>

// What a key command asks of the window that the fractal code cannot do without the
// engine or the loaded pictures. The frame code only queues requests; the frame loop
// carries them out, in order, once the frame's logic has run.
enum class WindowRequest {
    // The code of what is shown onto the clipboard.
    CopyCode,
    // Shows the code the clipboard holds.
    PasteCode,
    // Saves the picture once all its parts are drawn.
    SavePicture,
    // Saves it so into the favourites.
    SaveFavourite,
    // Shows the gallery of the pictures saved.
    ShowGallery,
    // Back to the composition shown before, and forward again.
    HistoryBack,
    HistoryForward,
    // Opens the grid of variations (which then takes the input itself).
    ShowVariations,
};

// The requests queued since the queue was last carried out, in order.
extern std::vector<WindowRequest> windowRequests;
