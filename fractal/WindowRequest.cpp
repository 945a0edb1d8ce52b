/*
 * Defines the one queue of window requests: frame code appends to it, and the frame loop reads it
 * in order.
 */
#include "fractal/WindowRequest.h"

std::vector<WindowRequest> windowRequests;
