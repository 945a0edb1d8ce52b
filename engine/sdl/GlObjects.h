#pragma once

#include <initializer_list>
#include <string>

// GL objects and steps that the batches of quads and of parts share. Each needs a
// current GL context; the makers return the object's name, or 0 on failure.

// Textures one draw samples: the fragment shader's sampler array `pictures` has this
// many elements, bound to texture units 0..kTextureSlots-1.
constexpr int kTextureSlots = 8;

// The fragment shader of both batches: it samples pictures[slot] at uv, multiplies by
// the premultiplied tint and adds the dither (alpha from its y). The vertex shader
// writes `out vec2 uv`, `out vec4 tint`, `flat out int slot` and `flat out vec2 dither`.
extern const char* const kSlotFragmentShader;

// A program of the two shaders' sources; 0 with the compiler's or linker's message.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string* error);
// The program's sampler array `name` of `count` samplers on texture units 0..count-1.
void BindSamplers(unsigned program, const char* name, int count);
// A static index buffer of `quads` quads, two triangles each over corners 0-1-2 and
// 0-2-3, 32-bit indices, bound to the vertex array that is bound.
unsigned MakeQuadIndexBuffer(int quads);
// A 1 x 1 opaque white texture: what untextured quads sample.
unsigned MakeWhiteTexture();

// The slot of a GL texture among the first *used of slots, taken if new; texture 0
// stands for white. -1, taking none, when all kTextureSlots are taken.
int TakeSlot(unsigned texture, unsigned white, unsigned (&slots)[kTextureSlots], int* used);
// Binds slots[0..used-1] to texture units 0..used-1 and leaves unit 0 active.
void BindSlots(const unsigned (&slots)[kTextureSlots], int used);

// Waits until every GL command issued so far has been carried out (for a second at
// most): a caller's time budget then sees what drawing really costs, and what is left
// unfinished when the budget runs out is the last draw at most, instead of queued work
// that stalls the next present.
void WaitUntilDrawn();

// Deletes those of the objects that exist and sets every name to 0.
void DeleteObjects(unsigned* program, unsigned* vertexArray, std::initializer_list<unsigned*> buffers,
                   std::initializer_list<unsigned*> textures);
