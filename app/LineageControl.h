#pragma once

// Milliseconds of a frame that the search for the part under the pointer may take.
constexpr double lineageSearchBudgetMs = 8.0;

// The lineage explorer on the frame's input, once a frame after UpdateFrame: the
// middle mouse button or L picks the part under the pointer (or, on the part picked,
// climbs one generation), Escape ends the showing; both as key commands, under the key
// delay. The search runs on within lineageSearchBudgetMs.
void RunLineageControl();
