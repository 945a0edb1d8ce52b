#include "engine/sdl/GlObjects.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <vector>

namespace {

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

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string* error)
{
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

void BindSamplers(unsigned program, const char* name, int count)
{
    glUseProgram(program);
    for (int unit = 0; unit < count; ++unit) {
        const std::string element = std::string(name) + "[" + std::to_string(unit) + "]";
        glUniform1i(glGetUniformLocation(program, element.c_str()), unit);
    }
}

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
