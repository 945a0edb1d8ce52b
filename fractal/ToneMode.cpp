/*
 * The program's one tone mode, off with brightness 0 at start.
 */
#include "fractal/ToneMode.h"

ToneMode toneMode;
