#pragma once

// Begins the next generation when none is under way and it may begin: by itself below
// the document's autoLimit, on Tab from there on, never beyond maxItems or when its
// array cannot be allocated. Tab turns auto mode off and queues the iteration sound.
void BeginGeneration();
