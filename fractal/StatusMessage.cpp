/*
 * Replaces the message and restarts its countdown at statusSeconds divided by framePeriod.
 */
#include "fractal/StatusMessage.h"

#include <utility>

#include "app/App.h"

StatusMessage statusMessage;

void ShowStatus(std::string text)
{
    statusMessage.text = std::move(text);
    statusMessage.framesLeft = statusSeconds / framePeriod;
}
