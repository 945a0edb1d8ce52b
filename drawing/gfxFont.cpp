/*
 * Loads a bitmap font from a text description and draws strings glyph by glyph with it. The
 * constructor clears the glyph tables and calls Read, which splits the description into lines,
 * checks the header and hands each later line to ReadLine. A Bitmap line sets the texture that
 * later Char lines build their sprites on, so a Char line before any Bitmap line gets a sprite on
 * texture 0. Render and GetStringWidth walk the bytes through GlyphFor and advance by pre width,
 * glyph width, post width and tracking, all times the scale.
 */
#include "drawing/gfxFont.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "drawing/gfxSprite.h"

// Every font's constructor calls gfxCreate and stores the result here, and every destructor calls
// Release on it.
Engine* gfxFont::gfx = nullptr;

namespace {

// Compared with the whole first line after its line ends are stripped, so trailing spaces or tabs
// make the header fail.
const char header[] = "[GFXFONT]";

// The white space of scanf-style reading; line ends never reach it.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// Compares only the first strlen(word) bytes, so a line starting "Characters" also counts as a
// Char line.
bool StartsWith(const char* line, int length, const char* word)
{
    int n = static_cast<int>(std::strlen(word));
    return length >= n && std::memcmp(line, word, static_cast<size_t>(n)) == 0;
}

// -1 for any other character, which ends the run of code digits in ReadChar.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads " , %d" at *p: optional white space, a comma, optional white space, an optional
// sign and at least one decimal digit. Values beyond the 32-bit range are clamped.
// False, with *p unspecified, when the text does not match.
bool ReadNumber(const char* line, int length, int* p, int* value)
{
    int i = *p;
    while (i < length && IsSpace(line[i]))
        ++i;
    if (i >= length || line[i] != ',')
        return false;
    ++i;
    while (i < length && IsSpace(line[i]))
        ++i;
    bool negative = false;
    if (i < length && (line[i] == '-' || line[i] == '+')) {
        negative = line[i] == '-';
        ++i;
    }
    if (i >= length || line[i] < '0' || line[i] > '9')
        return false;
    // The magnitude of the most negative int, one more than the largest; digits stop adding once
    // it is reached, so the magnitude stays far below the long long limit. E.g. -99999999999 gives
    // the most negative int, and 99999999999 gives the largest.
    const long long limit = 2147483648LL;
    long long magnitude = 0;
    while (i < length && line[i] >= '0' && line[i] <= '9') {
        if (magnitude < limit)
            magnitude = magnitude * 10 + (line[i] - '0');
        ++i;
    }
    if (magnitude > limit)
        magnitude = limit;
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 2147483647LL)
        signedValue = 2147483647LL;
    *value = static_cast<int>(signedValue);
    *p = i;
    return true;
}

} // namespace

gfxFont::gfxFont(const char* filename)
    : texture(0), lineHeight(0), scale(1.0f), rotation(0), tracking(0), spacing(1.0f), color(0xFFFFFFFF)
{
    gfx = gfxCreate(GFX_VERSION);
    // Every slot starts null, which the destructor, ReadChar's delete and GlyphFor rely on.
    for (int i = 0; i < 256; ++i) {
        glyphs[i] = nullptr;
        preWidths[i] = 0;
        postWidths[i] = 0;
    }
    textBuffer[0] = 0;
    Read(filename);
}

gfxFont::~gfxFont()
{
    for (gfxSprite*& glyph : glyphs) {
        delete glyph;
        glyph = nullptr;
    }
    if (texture)
        gfx->Texture_Free(texture);
    // A handle equal to the current texture was freed just above, so it is skipped here.
    for (HTEXTURE earlier : earlierTextures)
        if (earlier && earlier != texture)
            gfx->Texture_Free(earlier);
    gfx->Release();
}

void gfxFont::Read(const char* filename)
{
    if (!filename)
        return;
    // strnlen reads at most maxPath + 1 bytes, which is enough to tell that a name is too long
    // without scanning all of it.
    const int nameLength = static_cast<int>(strnlen(filename, maxPath + 1));
    if (nameLength > maxPath)
        return;

    uint32_t size = 0;
    void* data = gfx->Resource_Load(filename, &size);
    if (!data)
        return;
    // The extra byte holds a terminating zero, so the copy is a C string even when the resource
    // has none; the engine's buffer is freed right after.
    std::vector<char> description(static_cast<size_t>(size) + 1);
    std::memcpy(description.data(), data, size);
    description[size] = 0;
    gfx->Resource_Free(data);
    // The description ends at its first zero byte.
    const int end = static_cast<int>(strnlen(description.data(), size));
    const char* text = description.data();

    // The bitmap sits in the description's folder: up to its last backslash, or else
    // its last forward slash.
    const char* slash = std::strrchr(filename, '\\');
    if (!slash)
        slash = std::strrchr(filename, '/');
    // E.g. fonts/big.fnt gives 6, the length of fonts/ with its separator; a name without a
    // separator gives 0, so the bitmap is looked up by its bare name.
    const int folderLength = slash ? static_cast<int>(slash - filename) + 1 : 0;

    // One byte past maxLine for the terminating zero.
    char line[maxLine + 1];
    int pos = 0;
    bool first = true;
    for (;;) {
        int start = pos;
        while (pos < end && text[pos] != '\r' && text[pos] != '\n')
            ++pos;
        int length = pos - start;
        // Only the copy is cut; pos has already passed the whole line, so the dropped tail is
        // never read as a line of its own.
        if (length > maxLine)
            length = maxLine;
        std::memcpy(line, text + start, static_cast<size_t>(length));
        line[length] = 0;
        // Runs of line ends are skipped together, so blank lines vanish and a \r\n pair ends a
        // single line.
        while (pos < end && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;

        if (first) {
            // An empty description reaches this with an empty line, so it fails here too.
            if (std::strcmp(line, header) != 0) {
                gfx->System_Log("Font %s has incorrect format.", filename);
                return;
            }
            first = false;
        } else if (!ReadLine(line, length, filename, folderLength)) {
            return;
        }
        // Checked after the line is handled, so a last line without a line end is still read.
        if (pos >= end)
            return;
    }
}

bool gfxFont::ReadLine(const char* line, int length, const char* folder, int folderLength)
{
    // Only a Bitmap line can stop the reading: one whose texture fails to load returns false,
    // while a malformed one is passed over.
    if (StartsWith(line, length, "Bitmap"))
        return ReadBitmap(line, length, folder, folderLength);
    if (StartsWith(line, length, "Char"))
        ReadChar(line, length);
    return true;
}

bool gfxFont::ReadBitmap(const char* line, int length, const char* folder, int folderLength)
{
    // "Bitmap = %s": white space around the equals sign is optional.
    int p = 6;
    // Scanning starts just after the six letters of Bitmap.
    while (p < length && IsSpace(line[p]))
        ++p;
    if (p >= length || line[p] != '=')
        return true;
    ++p;
    while (p < length && IsSpace(line[p]))
        ++p;
    int nameStart = p;
    // The name ends at the first white space, so a path holding a space is cut there.
    while (p < length && !IsSpace(line[p]))
        ++p;
    int nameLength = p - nameStart;
    if (nameLength == 0 || folderLength + nameLength > maxPath)
        return true;

    char path[maxPath + 1];
    std::memcpy(path, folder, static_cast<size_t>(folderLength));
    std::memcpy(path + folderLength, line + nameStart, static_cast<size_t>(nameLength));
    path[folderLength + nameLength] = 0;

    HTEXTURE loaded = gfx->Texture_Load(path, 0, false);
    // The replaced texture is kept and freed only in the destructor.
    if (texture)
        earlierTextures.push_back(texture);
    texture = loaded;
    return loaded != 0;
}

void gfxFont::ReadChar(const char* line, int length)
{
    // Whatever lies between Char and the equals sign is not examined.
    const char* equals = static_cast<const char*>(std::memchr(line, '=', static_cast<size_t>(length)));
    if (!equals)
        return;
    int p = static_cast<int>(equals - line) + 1;
    // Only spaces are skipped here, not the other white space IsSpace accepts.
    while (p < length && line[p] == ' ')
        ++p;

    int code = 0;
    if (p < length && line[p] == '"') {
        if (p + 1 >= length)
            return;
        // E.g. for Char = "A", 0, 0, 8, 12, 0, 1 the code is 65, and p then lands on the comma
        // after the closing quotation mark.
        code = static_cast<unsigned char>(line[p + 1]);
        // The byte after the code is taken as the closing quotation mark unexamined.
        p += 3;
        // Keeps p at the line's end when the line stops right after the code.
        if (p > length)
            p = length;
    } else {
        int digit;
        while (p < length && (digit = HexValue(line[p])) >= 0) {
            // Once above 255 the code stays above it: no overflow however many digits.
            if (code <= 255)
                code = code * 16 + digit;
            ++p;
        }
        // E.g. 41 gives 65; 1ff climbs to 511 and the line is ignored; no digits at all leave code
        // 0.
        if (code > 255)
            return;
    }

    // x, y, w, h, pre, post; the numbers a line lacks count as 0.
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    // A malformed number ends the reading as well: Char = 41, 1, x, 3 gives x = 1 and everything
    // else 0.
    for (int& number : numbers)
        if (!ReadNumber(line, length, &p, &number))
            break;
    const int x = numbers[0], y = numbers[1], w = numbers[2], h = numbers[3];

    // A repeated code frees and replaces the earlier glyph.
    delete glyphs[code];
    glyphs[code] = new gfxSprite(texture, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                 static_cast<float>(h));
    preWidths[code] = static_cast<float>(numbers[4]);
    postWidths[code] = static_cast<float>(numbers[5]);
    // The tallest glyph height read so far; redefining a glyph smaller never lowers it.
    if (static_cast<float>(h) > lineHeight)
        lineHeight = static_cast<float>(h);
}

gfxSprite* gfxFont::GlyphFor(unsigned char code, unsigned char* used) const
{
    // If '?' has no glyph either, null comes back while used still reports '?'.
    if (!glyphs[code])
        code = '?';
    *used = code;
    return glyphs[code];
}

float gfxFont::LineStart(float x, int align, const char* text)
{
    // Right alignment starts the line a whole line width to the left of x; centring starts it half
    // that width to the left, truncated, so a width of 15 starts 7 to the left.
    if (align == 1)
        return x - GetStringWidth(text);
    if (align == 2)
        return x - std::trunc(GetStringWidth(text) * 0.5f);
    return x;
}

void gfxFont::Render(float x, float y, int align, const char* text)
{
    if (!text)
        return;
    align &= 3;
    float penX = LineStart(x, align, text);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            // Each line feed moves y down by the line height times scale and spacing, truncated,
            // and restarts the pen at the next line's aligned start.
            y += std::trunc(lineHeight * scale * spacing);
            penX = LineStart(x, align, p + 1);
            continue;
        }
        unsigned char code;
        gfxSprite* glyph = GlyphFor(static_cast<unsigned char>(*p), &code);
        if (!glyph)
            continue;
        // The pre width moves the glyph right before it is drawn; the glyph width, post width and
        // tracking move the pen after it, the same sum GetStringWidth adds up.
        penX += preWidths[code] * scale;
        // A scaleY of 0 makes RenderTransformed use scale on both axes.
        glyph->RenderTransformed(penX, y, rotation, scale, 0);
        penX += (glyph->GetWidth() + postWidths[code] + tracking) * scale;
    }
}

void gfxFont::RenderFormatted(float x, float y, int align, const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    // Longer text is cut at the end of the buffer; a formatting error draws nothing.
    int written = std::vsnprintf(textBuffer, sizeof textBuffer, format, args);
    va_end(args);
    if (written < 0)
        textBuffer[0] = 0;
    Render(x, y, align, textBuffer);
}

float gfxFont::GetStringWidth(const char* text)
{
    float width = 0;
    if (!text)
        return 0;
    // Stopping at the first line feed lets LineStart align each line of Render on its own.
    for (const char* p = text; *p && *p != '\n'; ++p) {
        unsigned char code;
        gfxSprite* glyph = GlyphFor(static_cast<unsigned char>(*p), &code);
        if (glyph)
            width += glyph->GetWidth() + preWidths[code] + postWidths[code] + tracking;
    }
    // Scaled once at the end: two glyphs of width 8 with pre 1, post 1 and tracking 0 at scale 2
    // give (10 + 10) * 2 = 40.
    return width * scale;
}

void gfxFont::SetColor(uint32_t newColor)
{
    color = newColor;
    // Vertex -1 recolours all four corners of each glyph that exists.
    for (gfxSprite* glyph : glyphs)
        if (glyph)
            glyph->SetColor(newColor, -1);
}
