/*
 * Gives the canvas and the batches their shared GL helpers: shader compiling and linking, binding
 * a sampler array to texture units, index and white textures for quads, and a table of up to
 * kTextureSlots textures per draw. It also has a fence wait and a routine that deletes objects and
 * zeroes their names. TakeSlot fills a slot table that BindSlots then binds to units in the same
 * order, matching the pictures[] sampler the slot fragment shader reads.
 */
#include "engine/sdl/GlObjects.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <vector>

namespace {

// glClientWaitSync takes nanoseconds, so this is one second.
constexpr uint64_t kFenceTimeout = 1000000000;

// Gives 0 on failure, with at most 1023 characters of the log in *error.
GLuint Compile(GLenum kind, const char* source, std::string* error)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *error = std::string("Shader compilation failed: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// GLSL 3.30 indexes sampler arrays only by constants, hence the switch.
static_assert(kTextureSlots == 8, "the fragment shader samples 8 textures");
// The texel is multiplied by the tint, then the dither's x is added to the colour and its y to
// alpha. Any slot of 7 or more samples the last unit.
const char* const kSlotFragmentShader = R"(#version 330 core
in vec2 uv;
in vec4 tint;
flat in int slot;
flat in vec2 dither;
uniform sampler2D pictures[8];
out vec4 fragment;
void main()
{
    vec4 texel;
    switch (slot) {
    case 0: texel = texture(pictures[0], uv); break;
    case 1: texel = texture(pictures[1], uv); break;
    case 2: texel = texture(pictures[2], uv); break;
    case 3: texel = texture(pictures[3], uv); break;
    case 4: texel = texture(pictures[4], uv); break;
    case 5: texel = texture(pictures[5], uv); break;
    case 6: texel = texture(pictures[6], uv); break;
    default: texel = texture(pictures[7], uv); break;
    }
    fragment = texel * tint + dither.xxxy;
}
)";

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string* error)
{
    // A failed vertex shader skips the fragment shader; deleting shader 0 is ignored by GL.
    GLuint vertexShader = Compile(GL_VERTEX_SHADER, vertexSource, error);
    GLuint fragmentShader = vertexShader ? Compile(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (!fragmentShader) {
        glDeleteShader(vertexShader);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    // The shaders are flagged for deletion but stay attached, so they are freed together with the
    // program.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        *error = std::string("Shader linking failed: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Leaves the program in use. Example: name "pictures" with count 8 sets pictures[i] to unit i.
void BindSamplers(unsigned program, const char* name, int count)
{
    glUseProgram(program);
    for (int unit = 0; unit < count; ++unit) {
        const std::string element = std::string(name) + "[" + std::to_string(unit) + "]";
        glUniform1i(glGetUniformLocation(program, element.c_str()), unit);
    }
}

// Four vertices per quad form triangles (0, 1, 2) and (0, 2, 3). Quad 2 gets 8, 9, 10, 8, 10, 11.
unsigned MakeQuadIndexBuffer(int quads)
{
    std::vector<uint32_t> indices(static_cast<size_t>(quads) * 6);
    for (uint32_t q = 0; q < static_cast<uint32_t>(quads); ++q) {
        const uint32_t base = q * 4;
        uint32_t* i = &indices[static_cast<size_t>(q) * 6];
        i[0] = base;
        i[1] = base + 1;
        i[2] = base + 2;
        i[3] = base;
        i[4] = base + 2;
        i[5] = base + 3;
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    return buffer;
}

// One opaque white texel: untextured draws sample 1, so the tint alone gives the colour.
unsigned MakeWhiteTexture()
{
    const uint32_t white = 0xFFFFFFFF;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// Texture 0 stands for the white texture, and a texture already in the table reuses its slot. When
// all slots hold other textures the result is -1.
int TakeSlot(unsigned texture, unsigned white, unsigned (&slots)[kTextureSlots], int* used)
{
    const unsigned name = texture ? texture : white;
    for (int s = 0; s < *used; ++s)
        if (slots[s] == name)
            return s;
    if (*used == kTextureSlots)
        return -1;
    slots[*used] = name;
    return (*used)++;
}

// Unit 0 is left active.
void BindSlots(const unsigned (&slots)[kTextureSlots], int used)
{
    for (int i = 0; i < used; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, slots[i]);
    }
    glActiveTexture(GL_TEXTURE0);
}

void WaitUntilDrawn()
{
    // The flush bit makes the fence reach the GPU, so the wait ends when drawing finishes or after
    // the one-second timeout.
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glClientWaitSync(drawn, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeout);
    glDeleteSync(drawn);
}

// Every name is set to 0, even one already 0, so calling again is harmless.
void DeleteObjects(unsigned* program, unsigned* vertexArray, std::initializer_list<unsigned*> buffers,
                   std::initializer_list<unsigned*> textures)
{
    for (unsigned* texture : textures) {
        if (*texture)
            glDeleteTextures(1, texture);
        *texture = 0;
    }
    for (unsigned* buffer : buffers) {
        if (*buffer)
            glDeleteBuffers(1, buffer);
        *buffer = 0;
    }
    if (*vertexArray)
        glDeleteVertexArrays(1, vertexArray);
    *vertexArray = 0;
    if (*program)
        glDeleteProgram(*program);
    *program = 0;
}
