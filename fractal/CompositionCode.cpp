#include "fractal/CompositionCode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "fractal/FrameHandler.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/ToneMode.h"
#include "fractal/ViewControl.h"
#include "registry/KIVO.h"
#include "state/App.h"
#include "engine/ToneCurve.h"

namespace {

constexpr std::string_view digits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// "VN" and the version: 1 without tone mode, 2 with it.
constexpr std::string_view head = "VN1";
constexpr std::string_view toneHead = "VN2";
constexpr std::string_view genomeHead = "VN3";
// Version 4: a composition of seeds with its pictures named by content.
constexpr std::string_view contentHead = "VN4";
// Version 3: groups of this many characters, the last one shorter when the payload ends.
constexpr int genomeGroupLength = 12;
// Tone and brightness, generation, four doubles, shift, auto mode, palette walk, count.
constexpr int genomeFieldBits = 1 + 8 + 5 + 4 * 64 + 8 + 1 + 3 * 8 + 3 * 6 + 2;
// Per transform: the picture's content hash, its blend, x, y, angle, scale.
constexpr int transformBits = 32 + 1 + 4 * 32;
// The zero bits that fill the last character of a code of `transforms` transforms.
constexpr int GenomePaddingBits(int transforms)
{
    return (5 - (genomeFieldBits + transforms * transformBits) % 5) % 5;
}
// Payload characters (without the check character) of a code of `transforms` transforms.
constexpr int GenomePayloadLength(int transforms)
{
    return (genomeFieldBits + transforms * transformBits + GenomePaddingBits(transforms)) / 5;
}
// The whole text: head, and a '-' before each group of the payload and check character.
constexpr size_t GenomeTextLength(int transforms)
{
    const int characters = GenomePayloadLength(transforms) + 1;
    return genomeHead.size() +
           static_cast<size_t>(characters + (characters + genomeGroupLength - 1) / genomeGroupLength);
}
static_assert(GenomeTextLength(5) == 249 && GenomeTextLength(2) == 144);
constexpr int groupLength = 7;
// The groups of each version.
constexpr int groupCount = 11;
constexpr int toneGroupCount = 12;
// Payload characters, then the check character.
constexpr int PayloadLength(int groups)
{
    return groups * groupLength - 1;
}
// Seeds, picture count and hash, generation, four doubles, shift, auto mode.
constexpr int fieldBits = 3 * 20 + 16 + 32 + 5 + 4 * 64 + 8 + 1;
// Then padding; version 2 has the brightness (8 bits) before it.
constexpr int brightnessBits = 8;
constexpr int paddingBits = PayloadLength(groupCount) * 5 - fieldBits;
constexpr int tonePaddingBits = PayloadLength(toneGroupCount) * 5 - fieldBits - brightnessBits;
static_assert(paddingBits == 2 && tonePaddingBits == 29);
// Version 4: seeds, picture count, generation, four doubles, shift, auto mode, tone and
// brightness; then each of five transforms' picture content hash and blend. No padding.
constexpr int contentGroupCount = 15;
constexpr int contentFieldBits = 3 * 20 + 16 + 5 + 4 * 64 + 8 + 1 + 1 + 8;
constexpr int contentPictureBits = 32 + 1;
static_assert(contentFieldBits + 5 * contentPictureBits == PayloadLength(contentGroupCount) * 5);
// The head and, before each group, a '-'.
constexpr size_t TextLength(int groups)
{
    return head.size() + static_cast<size_t>(groups) * (1 + groupLength);
}

// The value of a base-32 digit (either case), or -1.
int DigitValue(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    size_t at = digits.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Multiplication by x in GF(32) built on x^5 + x^2 + 1.
int TimesX(int v)
{
    v <<= 1;
    return v & 32 ? v ^ 0x25 : v;
}

// Horner's rule in GF(32): the sum of value[i] * x^(n-1-i). A text is sound when the
// sum over all its digits, the check digit last, is 0.
class CheckSum {
public:
    void Add(int value) { sum = TimesX(sum) ^ value; }
    int sum = 0;
};

class BitWriter {
public:
    void Put(uint64_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            pending = pending << 1 | static_cast<int>(value >> i & 1);
            if (++pendingBits == 5) {
                out.push_back(pending);
                pending = pendingBits = 0;
            }
        }
    }
    std::vector<int> out;

private:
    int pending = 0;
    int pendingBits = 0;
};

class BitReader {
public:
    explicit BitReader(const std::vector<int>& values) : in(values) {}
    uint64_t Take(int bits)
    {
        uint64_t value = 0;
        for (int i = 0; i < bits; ++i, ++position)
            value = value << 1 | static_cast<uint64_t>(in[position / 5] >> (4 - position % 5) & 1);
        return value;
    }

private:
    const std::vector<int>& in;
    size_t position = 0;
};

// The number of transforms a transform seed gives, as SPRITE::Generate draws it first.
int32_t TransformCountOf(int32_t seed)
{
    int32_t state = 0;
    RandomDraw(state, -seed);
    return RandomDraw(state, 3) + 2;
}

// A view value as a message shows it: short, exact enough to recognise.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The view lies where the window's own controls can take it: a code from outside
// would show a black picture, or none at all. The brightness lies within the curve's.
bool ViewInRange(const CompositionCode& code, std::string& error)
{
    if (!(code.zoom >= leastCodeZoom && code.zoom <= greatestZoom)) {
        error = "The code has a zoom of " + Number(code.zoom) + ", outside " + Number(leastCodeZoom) + " to " +
                Number(greatestZoom);
        return false;
    }
    if (!(code.partScale >= leastPartScale && code.partScale <= greatestPartScale)) {
        error = "The code has a part size of " + Number(code.partScale) + ", outside " + Number(leastPartScale) +
                " to " + Number(greatestPartScale);
        return false;
    }
    for (double pan : {code.panX, code.panY}) {
        if (!(std::fabs(pan) <= greatestPan)) {
            error = "The code has a view position of " + Number(pan) + ", outside " + Number(-greatestPan) + " to " +
                    Number(greatestPan);
            return false;
        }
    }
    if (code.brightness < -ToneCurve::maxSteps || code.brightness > ToneCurve::maxSteps) {
        error = "The code has a brightness of " + std::to_string(code.brightness) + ", outside " +
                std::to_string(-ToneCurve::maxSteps) + " to " + std::to_string(ToneCurve::maxSteps);
        return false;
    }
    return true;
}

// A transform as a code may hold it: a finite offset within reach, a finite angle and a
// scale that shrinks each generation.
bool TransformInRange(const PART& t)
{
    return std::fabs(t.x) <= 1e6f && std::fabs(t.y) <= 1e6f && std::fabs(t.angle) <= 100.0f && t.scale > 0.0f &&
           t.scale < 1.0f;
}

// Reads the digits of a code: the head's `headLength` characters, then groups of
// `groupDigits` digits each after a '-'. Every digit goes into the check, and those
// after the head into payload; a character out of place is refused with its position.
bool ReadGroups(std::string_view text, size_t headLength, size_t groupDigits, CheckSum& check,
                std::vector<int>& payload, std::string& error)
{
    for (size_t i = 0; i < headLength; ++i)
        check.Add(DigitValue(text[i]));
    for (size_t i = headLength; i < text.size(); ++i) {
        const bool dash = (i - headLength) % (groupDigits + 1) == 0;
        const int value = DigitValue(text[i]);
        if (dash != (text[i] == '-') || (!dash && value < 0)) {
            error = "The code is mistyped at character " + std::to_string(i + 1);
            return false;
        }
        if (!dash) {
            check.Add(value);
            payload.push_back(value);
        }
    }
    return true;
}

// Reads the payload of a code of `groups` groups of seven digits after its head: a text
// of another length, a character out of place or a check that does not match is
// refused with the reason in `error`.
bool ReadSevenDigitGroups(std::string_view text, int groups, std::vector<int>& payload, std::string& error)
{
    const size_t textLength = TextLength(groups);
    if (text.size() != textLength) {
        error = text.size() < textLength ? "The code is incomplete" : "The code is too long";
        return false;
    }
    CheckSum check;
    if (!ReadGroups(text, head.size(), static_cast<size_t>(groupLength), check, payload, error))
        return false;
    if (check.sum != 0) {
        error = "The code is mistyped (its check character does not match)";
        return false;
    }
    return true;
}

// Reads a "VN3" code whose head is already known to be that version's.
std::optional<CompositionCode> ReadGenome(std::string_view text, std::string& error)
{
    CheckSum check;
    std::vector<int> payload;
    if (!ReadGroups(text, genomeHead.size(), static_cast<size_t>(genomeGroupLength), check, payload, error))
        return std::nullopt;
    if (text.size() < GenomeTextLength(2) || text.size() > GenomeTextLength(5)) {
        error = text.size() < GenomeTextLength(2) ? "The code is incomplete" : "The code is too long";
        return std::nullopt;
    }
    // The check character first: a length between two counts of transforms is most
    // likely a character left out or typed twice.
    if (check.sum != 0) {
        error = "The code is mistyped (its check character does not match)";
        return std::nullopt;
    }
    payload.pop_back();
    if (payload.size() < static_cast<size_t>(GenomePayloadLength(2))) {
        error = "The code is incomplete";
        return std::nullopt;
    }

    CompositionCode code;
    code.varied = true;
    CompositionGenome& g = code.genome;
    BitReader bits(payload);
    code.tone = bits.Take(1) != 0;
    code.brightness = static_cast<int8_t>(static_cast<uint8_t>(bits.Take(8)));
    code.generation = static_cast<int32_t>(bits.Take(5));
    for (double* v : {&code.zoom, &code.panX, &code.panY, &code.partScale})
        *v = std::bit_cast<double>(bits.Take(64));
    code.paletteShift = static_cast<int32_t>(bits.Take(8));
    code.autoMode = bits.Take(1) != 0;
    for (int c = 0; c < 3; ++c)
        g.paletteStart[c] = static_cast<int32_t>(bits.Take(8));
    for (int c = 0; c < 3; ++c)
        g.paletteStep[c] = static_cast<int32_t>(bits.Take(6)) - 24;
    g.count = static_cast<int32_t>(bits.Take(2)) + 2;
    if (payload.size() != static_cast<size_t>(GenomePayloadLength(g.count))) {
        error = payload.size() < static_cast<size_t>(GenomePayloadLength(g.count)) ? "The code is incomplete"
                                                                                   : "The code is too long";
        return std::nullopt;
    }
    for (int32_t i = 0; i < g.count; ++i) {
        PART& t = g.transforms[i];
        code.pictureContents[i] = static_cast<uint32_t>(bits.Take(32));
        code.pictureAdditive[i] = bits.Take(1) != 0;
        // Positions are the loaded set's, found by Show; until then the transform's own.
        t.picture = i;
        for (float* v : {&t.x, &t.y, &t.angle, &t.scale})
            *v = std::bit_cast<float>(static_cast<uint32_t>(bits.Take(32)));
        t.color = 0;
    }
    for (int32_t i = g.count; i < 5; ++i)
        g.transforms[i] = PART{-1, 0, 0, 0, 0, 0};
    const bool padded = bits.Take(GenomePaddingBits(g.count)) == 0;

    int64_t parts = 1;
    for (int32_t generation = 0; generation < code.generation && parts <= maxItems; ++generation)
        parts *= g.count;
    if (code.generation < 1 || parts > maxItems) {
        error = "The code has a generation out of range";
        return std::nullopt;
    }
    if (!ViewInRange(code, error))
        return std::nullopt;
    for (int c = 0; c < 3; ++c) {
        if (g.paletteStep[c] > 24) {
            error = "The code has a colour step out of range";
            return std::nullopt;
        }
    }
    for (int32_t i = 0; i < g.count; ++i) {
        if (!TransformInRange(g.transforms[i])) {
            error = "The code has transform " + std::to_string(i + 1) + " out of range";
            return std::nullopt;
        }
    }
    if (!padded || (!code.tone && code.brightness != 0)) {
        error = "The code is not one that Vornaly writes";
        return std::nullopt;
    }
    return code;
}

// Reads a "VN4" code whose head is already known to be that version's.
std::optional<CompositionCode> ReadContent(std::string_view text, std::string& error)
{
    std::vector<int> payload;
    if (!ReadSevenDigitGroups(text, contentGroupCount, payload, error))
        return std::nullopt;

    CompositionCode code;
    code.byContent = true;
    BitReader bits(payload);
    code.seeds.transform = static_cast<int32_t>(bits.Take(20));
    code.seeds.mutation = static_cast<int32_t>(bits.Take(20));
    code.seeds.palette = static_cast<int32_t>(bits.Take(20));
    code.pictures.count = static_cast<uint32_t>(bits.Take(16));
    code.generation = static_cast<int32_t>(bits.Take(5));
    for (double* v : {&code.zoom, &code.panX, &code.panY, &code.partScale})
        *v = std::bit_cast<double>(bits.Take(64));
    code.paletteShift = static_cast<int32_t>(bits.Take(8));
    code.autoMode = bits.Take(1) != 0;
    code.tone = bits.Take(1) != 0;
    code.brightness = static_cast<int8_t>(static_cast<uint8_t>(bits.Take(8)));
    for (int i = 0; i < 5; ++i) {
        code.pictureContents[i] = static_cast<uint32_t>(bits.Take(32));
        code.pictureAdditive[i] = bits.Take(1) != 0;
    }

    for (int32_t seed : {code.seeds.transform, code.seeds.mutation, code.seeds.palette}) {
        if (seed < 1 || seed > CompositionCode::seedLimit) {
            error = "The code has a seed out of range";
            return std::nullopt;
        }
    }
    const int32_t transforms = TransformCountOf(code.seeds.transform);
    int64_t parts = 1;
    for (int32_t g = 0; g < code.generation && parts <= maxItems; ++g)
        parts *= transforms;
    if (code.generation < 1 || parts > maxItems) {
        error = "The code has a generation out of range";
        return std::nullopt;
    }
    if (!ViewInRange(code, error))
        return std::nullopt;
    // The transforms past the seed's count have no picture, and a composition has at
    // least one picture to draw from.
    bool written = code.pictures.count >= 1 && (code.tone || code.brightness == 0);
    for (int32_t i = transforms; i < 5; ++i)
        written = written && code.pictureContents[i] == 0 && !code.pictureAdditive[i];
    if (!written) {
        error = "The code is not one that Vornaly writes";
        return std::nullopt;
    }
    return code;
}

// The transforms a code names pictures of: none for version 1 and 2.
int32_t NamedPictures(const CompositionCode& code)
{
    if (code.varied)
        return std::min(code.genome.count, 5);
    return code.byContent ? TransformCountOf(code.seeds.transform) : 0;
}

// Puts into `found` the position of each of the code's `count` pictures in the loaded
// set: where the set has it with the code's blend, there; where it has it only with the
// other, a twin past the registry's pictures (the one returned) draws it with the
// code's. Every picture is known to be in the set.
std::vector<SPRITE::PictureTwin> FindPictures(const CompositionCode& code, int32_t count,
                                              const PictureSetFingerprint& loaded, int32_t (&found)[5])
{
    std::vector<SPRITE::PictureTwin> twins;
    const int32_t registered = registry ? registry->GraphicsCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t picture = -1;
        for (size_t at = 0; at < loaded.contents.size() && picture < 0; ++at) {
            const int32_t candidate = static_cast<int32_t>(at);
            if (loaded.contents[at] == code.pictureContents[i] &&
                document.DrawnAdditive(candidate) == code.pictureAdditive[i])
                picture = candidate;
        }
        if (picture < 0) {
            const int32_t source = loaded.IndexOf(code.pictureContents[i]);
            for (const SPRITE::PictureTwin& twin : twins)
                if (twin.source == source)
                    picture = twin.index;
            if (picture < 0) {
                picture = registered + static_cast<int32_t>(twins.size());
                twins.push_back({picture, source});
            }
        }
        found[i] = picture;
    }
    return twins;
}

std::string Describe(const PictureSetFingerprint& set)
{
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08X", set.hash);
    return std::to_string(set.count) + " pictures, " + hash;
}

} // namespace

namespace {

// The check character's value after the head and the payload.
int CheckOf(std::string_view prefix, const std::vector<int>& payload)
{
    CheckSum check;
    for (char c : prefix)
        check.Add(DigitValue(c));
    for (int v : payload)
        check.Add(v);
    return TimesX(check.sum);
}

std::string GenomeText(const CompositionCode& code)
{
    const CompositionGenome& g = code.genome;
    BitWriter bits;
    bits.Put(code.tone ? 1 : 0, 1);
    bits.Put(static_cast<uint8_t>(static_cast<int8_t>(code.tone ? code.brightness : 0)), 8);
    bits.Put(static_cast<uint32_t>(code.generation), 5);
    for (double v : {code.zoom, code.panX, code.panY, code.partScale})
        bits.Put(std::bit_cast<uint64_t>(v), 64);
    bits.Put(static_cast<uint32_t>(code.paletteShift), 8);
    bits.Put(code.autoMode ? 1 : 0, 1);
    for (int c = 0; c < 3; ++c)
        bits.Put(static_cast<uint32_t>(g.paletteStart[c]), 8);
    for (int c = 0; c < 3; ++c)
        bits.Put(static_cast<uint32_t>(g.paletteStep[c] + 24), 6);
    const int32_t count = std::clamp(g.count, 2, 5);
    bits.Put(static_cast<uint32_t>(count - 2), 2);
    for (int32_t i = 0; i < count; ++i) {
        const PART& t = g.transforms[i];
        bits.Put(code.pictureContents[i], 32);
        bits.Put(code.pictureAdditive[i] ? 1 : 0, 1);
        for (float v : {t.x, t.y, t.angle, t.scale})
            bits.Put(std::bit_cast<uint32_t>(v), 32);
    }
    bits.Put(0, GenomePaddingBits(count));
    std::vector<int>& payload = bits.out;
    payload.push_back(CheckOf(genomeHead, payload));
    std::string text(genomeHead);
    for (size_t i = 0; i < payload.size(); ++i) {
        if (i % genomeGroupLength == 0)
            text += '-';
        text += digits[static_cast<size_t>(payload[i])];
    }
    return text;
}

std::string ContentText(const CompositionCode& code)
{
    BitWriter bits;
    bits.Put(static_cast<uint32_t>(code.seeds.transform), 20);
    bits.Put(static_cast<uint32_t>(code.seeds.mutation), 20);
    bits.Put(static_cast<uint32_t>(code.seeds.palette), 20);
    bits.Put(code.pictures.count, 16);
    bits.Put(static_cast<uint32_t>(code.generation), 5);
    for (double v : {code.zoom, code.panX, code.panY, code.partScale})
        bits.Put(std::bit_cast<uint64_t>(v), 64);
    bits.Put(static_cast<uint32_t>(code.paletteShift), 8);
    bits.Put(code.autoMode ? 1 : 0, 1);
    bits.Put(code.tone ? 1 : 0, 1);
    bits.Put(static_cast<uint8_t>(static_cast<int8_t>(code.tone ? code.brightness : 0)), 8);
    const int32_t transforms = TransformCountOf(code.seeds.transform);
    for (int32_t i = 0; i < 5; ++i) {
        bits.Put(i < transforms ? code.pictureContents[i] : 0, 32);
        bits.Put(i < transforms && code.pictureAdditive[i] ? 1 : 0, 1);
    }
    std::vector<int>& payload = bits.out;
    payload.push_back(CheckOf(contentHead, payload));
    std::string text(contentHead);
    for (size_t i = 0; i < payload.size(); ++i) {
        if (i % groupLength == 0)
            text += '-';
        text += digits[static_cast<size_t>(payload[i])];
    }
    return text;
}

} // namespace

std::string CompositionCode::Text() const
{
    if (varied)
        return GenomeText(*this);
    if (byContent)
        return ContentText(*this);
    BitWriter bits;
    bits.Put(static_cast<uint32_t>(seeds.transform), 20);
    bits.Put(static_cast<uint32_t>(seeds.mutation), 20);
    bits.Put(static_cast<uint32_t>(seeds.palette), 20);
    bits.Put(pictures.count, 16);
    bits.Put(pictures.hash, 32);
    bits.Put(static_cast<uint32_t>(generation), 5);
    for (double v : {zoom, panX, panY, partScale})
        bits.Put(std::bit_cast<uint64_t>(v), 64);
    bits.Put(static_cast<uint32_t>(paletteShift), 8);
    bits.Put(autoMode ? 1 : 0, 1);
    if (tone) {
        bits.Put(static_cast<uint8_t>(static_cast<int8_t>(brightness)), brightnessBits);
        bits.Put(0, tonePaddingBits);
    } else {
        bits.Put(0, paddingBits);
    }

    std::string text(tone ? toneHead : head);
    CheckSum check;
    for (char c : text)
        check.Add(DigitValue(c));
    std::vector<int>& payload = bits.out;
    for (int v : payload)
        check.Add(v);
    payload.push_back(TimesX(check.sum));
    for (size_t i = 0; i < payload.size(); ++i) {
        if (i % groupLength == 0)
            text += '-';
        text += digits[static_cast<size_t>(payload[i])];
    }
    return text;
}

std::string_view CompositionCode::Trim(std::string_view text)
{
    const std::string_view space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<CompositionCode> CompositionCode::Read(std::string_view given, std::string& error)
{
    const std::string_view text = Trim(given);
    if (text.empty()) {
        error = "The code is empty";
        return std::nullopt;
    }
    if (text.size() < head.size() && DigitValue(text[0]) == DigitValue(head[0]) &&
        (text.size() < 2 || DigitValue(text[1]) == DigitValue(head[1]))) {
        error = "The code is incomplete";
        return std::nullopt;
    }
    if (text.size() < head.size() || DigitValue(text[0]) != DigitValue(head[0]) ||
        DigitValue(text[1]) != DigitValue(head[1])) {
        error = "This is not a Vornaly code";
        return std::nullopt;
    }
    if (text[2] == genomeHead[2])
        return ReadGenome(text, error);
    if (text[2] == contentHead[2])
        return ReadContent(text, error);
    if (text[2] != head[2] && text[2] != toneHead[2]) {
        error = DigitValue(text[2]) < 0 ? "This is not a Vornaly code" : std::string("Unknown code version ") + text[2];
        return std::nullopt;
    }
    const bool toned = text[2] == toneHead[2];
    std::vector<int> payload;
    if (!ReadSevenDigitGroups(text, toned ? toneGroupCount : groupCount, payload, error))
        return std::nullopt;

    CompositionCode code;
    BitReader bits(payload);
    code.seeds.transform = static_cast<int32_t>(bits.Take(20));
    code.seeds.mutation = static_cast<int32_t>(bits.Take(20));
    code.seeds.palette = static_cast<int32_t>(bits.Take(20));
    code.pictures.count = static_cast<uint32_t>(bits.Take(16));
    code.pictures.hash = static_cast<uint32_t>(bits.Take(32));
    code.generation = static_cast<int32_t>(bits.Take(5));
    for (double* v : {&code.zoom, &code.panX, &code.panY, &code.partScale})
        *v = std::bit_cast<double>(bits.Take(64));
    code.paletteShift = static_cast<int32_t>(bits.Take(8));
    code.autoMode = bits.Take(1) != 0;
    code.tone = toned;
    if (toned)
        code.brightness = static_cast<int8_t>(static_cast<uint8_t>(bits.Take(brightnessBits)));
    const bool padded = bits.Take(toned ? tonePaddingBits : paddingBits) == 0;

    for (int32_t seed : {code.seeds.transform, code.seeds.mutation, code.seeds.palette}) {
        if (seed < 1 || seed > CompositionCode::seedLimit) {
            error = "The code has a seed out of range";
            return std::nullopt;
        }
    }
    // A generation is as deep as maxItems parts allow, and no deeper.
    int64_t parts = 1;
    for (int32_t g = 0; g < code.generation && parts <= maxItems; ++g)
        parts *= TransformCountOf(code.seeds.transform);
    if (code.generation < 1 || parts > maxItems) {
        error = "The code has a generation out of range";
        return std::nullopt;
    }
    if (!ViewInRange(code, error))
        return std::nullopt;
    if (!padded) {
        error = "The code is not one that Vornaly writes";
        return std::nullopt;
    }
    return code;
}

std::optional<CompositionCode> CompositionCode::Capture(const PictureSetFingerprint& loaded, std::string& error)
{
    const SPRITE& doc = document;
    CompositionCode code;
    code.generation = GenerationDepth();
    code.seeds = doc.seeds;
    if (code.generation == 0 || code.seeds.transform < 1 || code.seeds.mutation < 1 || code.seeds.palette < 1) {
        error = "There is no composition to take a code of";
        return std::nullopt;
    }
    code.pictures = loaded;
    code.zoom = doc.zoom;
    code.panX = doc.panX;
    code.panY = doc.panY;
    code.partScale = doc.partScale;
    code.paletteShift = doc.paletteShift;
    code.autoMode = doc.autoMode != 0;
    code.tone = toneMode.on;
    code.brightness = toneMode.on ? toneMode.brightness : 0;
    if (doc.varied) {
        code.varied = true;
        code.genome = doc.Genome();
        for (int32_t i = 0; i < code.genome.count; ++i) {
            const int32_t picture = code.genome.transforms[i].picture;
            const int32_t source = doc.SourcePicture(picture);
            if (source < 0 || static_cast<size_t>(source) >= loaded.contents.size()) {
                error = "A picture of the composition is not loaded";
                return std::nullopt;
            }
            code.pictureContents[i] = loaded.contents[static_cast<size_t>(source)];
            code.pictureAdditive[i] = doc.DrawnAdditive(picture);
        }
        return code;
    }
    // Named by content when every picture of the composition is known by its content.
    bool known = doc.pictureCount >= 1 && doc.pictureCount <= 0xFFFF;
    for (int32_t i = 0; i < doc.transformCount && i < 5 && known; ++i) {
        const int32_t picture = doc.transforms[i].picture;
        const int32_t source = doc.SourcePicture(picture);
        known = source >= 0 && static_cast<size_t>(source) < loaded.contents.size();
        if (known) {
            code.pictureContents[i] = loaded.contents[static_cast<size_t>(source)];
            code.pictureAdditive[i] = doc.DrawnAdditive(picture);
        }
    }
    if (known) {
        code.byContent = true;
        code.pictures.count = static_cast<uint32_t>(doc.pictureCount);
    } else {
        std::fill(std::begin(code.pictureContents), std::end(code.pictureContents), 0u);
        std::fill(std::begin(code.pictureAdditive), std::end(code.pictureAdditive), false);
    }
    return code;
}

std::string CompositionCode::MissingPictures(const PictureSetFingerprint& loaded,
                                             const PictureSetFingerprint& known) const
{
    std::vector<uint32_t> missing;
    for (int32_t i = 0; i < NamedPictures(*this); ++i) {
        const uint32_t content = pictureContents[i];
        if (loaded.IndexOf(content) < 0 && std::find(missing.begin(), missing.end(), content) == missing.end())
            missing.push_back(content);
    }
    if (missing.empty())
        return {};
    std::string line =
        missing.size() == 1 ? "A picture of the code is missing: " : "Pictures of the code are missing: ";
    for (size_t i = 0; i < missing.size(); ++i) {
        char hash[16];
        std::snprintf(hash, sizeof hash, "%08X", missing[i]);
        const int32_t at = known.IndexOf(missing[i]);
        line += i ? ", " : "";
        line += at >= 0 ? known.names[static_cast<size_t>(at)] + " (" + hash + ")" : std::string("content ") + hash;
    }
    return line;
}

CompositionCode CompositionCode::WithGenome(const CompositionGenome& given, const PictureSetFingerprint& loaded) const
{
    CompositionCode code = *this;
    code.varied = true;
    code.genome = given;
    code.pictures = loaded;
    code.autoMode = true;
    code.paletteShift = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t picture = i < given.count ? document.SourcePicture(given.transforms[i].picture) : -1;
        code.pictureContents[i] = picture >= 0 && static_cast<size_t>(picture) < loaded.contents.size()
                                      ? loaded.contents[static_cast<size_t>(picture)]
                                      : 0;
        code.pictureAdditive[i] = i < given.count && document.DrawnAdditive(given.transforms[i].picture);
    }
    int64_t parts = given.count;
    code.generation = 1;
    while (code.generation < generation && parts * given.count <= maxItems) {
        parts *= given.count;
        ++code.generation;
    }
    return code;
}

std::string CompositionCode::Show(const PictureSetFingerprint& loaded) const
{
    // The new scene starts its time base at 0; the key delay running now goes on from
    // there, or the key that showed the code would act again in the next frames.
    const double keyWait = std::max(0.0, nextKeyTime - frameTime);
    ResetScene();
    nextKeyTime = frameTime + keyWait;
    const std::string missing = MissingPictures(loaded);
    if (!missing.empty()) {
        // Nothing is drawn from other pictures in place of those missing.
        ClearBuffer(CURRENT);
        ClearBuffer(NEXT);
        document.transformCount = 0;
        return missing;
    }
    if (varied) {
        // Each picture where the set has it with the code's blend; where it has it only
        // with the other, a twin past the registry's pictures draws it with the code's.
        CompositionGenome found = genome;
        int32_t pictureAt[5] = {};
        const std::vector<SPRITE::PictureTwin> twins = FindPictures(*this, found.count, loaded, pictureAt);
        for (int32_t i = 0; i < found.count; ++i)
            found.transforms[i].picture = pictureAt[i];
        document.twins.clear();
        document.Adopt(found);
        document.twins = twins;
    } else if (byContent) {
        // The seeds draw as from the code's set, whatever is loaded; then each transform
        // takes its picture where the loaded set has it.
        document.Generate(GEN_ALL, seeds, static_cast<int32_t>(pictures.count));
        int32_t pictureAt[5] = {};
        const std::vector<SPRITE::PictureTwin> twins = FindPictures(*this, document.transformCount, loaded, pictureAt);
        document.PutPictures(pictureAt, twins);
    } else {
        document.Generate(GEN_ALL, seeds);
    }
    int32_t reached = GrowToGeneration(generation);
    SPRITE& doc = document;
    doc.zoom = zoom;
    doc.panX = panX;
    doc.panY = panY;
    doc.partScale = partScale;
    doc.paletteShift = paletteShift;
    doc.autoMode = autoMode ? 1 : 0;
    // A code without tone mode leaves the brightness to the window.
    toneMode.on = tone;
    if (tone)
        toneMode.brightness = brightness;
    renderCursor = 0;

    std::string note;
    if (!varied && !byContent && !(loaded == pictures))
        note = "Made with other pictures (" + Describe(pictures) + "), drawn with these (" + Describe(loaded) + ")";
    if (reached < generation) {
        note += note.empty() ? "" : "; ";
        note += "grown to generation " + std::to_string(reached) + " of " + std::to_string(generation);
    }
    return note;
}
