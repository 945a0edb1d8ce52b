#pragma once

#include <string>

// GL objects that the batches of quads and of parts make alike. Each needs a current
// GL context; each returns the object's name, or 0 on failure.

// A program of the two shaders' sources; 0 with the compiler's or linker's message.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string* error);
// The program's sampler array `name` of `count` samplers on texture units 0..count-1.
void BindSamplers(unsigned program, const char* name, int count);
// A static index buffer of `quads` quads, two triangles each over corners 0-1-2 and
// 0-2-3, 32-bit indices, bound to the vertex array that is bound.
unsigned MakeQuadIndexBuffer(int quads);
// A 1 x 1 opaque white texture: what untextured quads sample.
unsigned MakeWhiteTexture();
