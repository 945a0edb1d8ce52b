#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fractal/CompositionGenome.h"
#include "fractal/PictureSetFingerprint.h"
#include "fractal/RandomStreams.h"

// One short text that reproduces what the window shows: the composition (its stream
// seeds and its picture set), the generation grown, the view and the colouring.
//
// The text is "VN1" (the version) and eleven groups of seven characters, each group
// after a '-': 91 characters in all. The group characters are base 32 (digits and the
// capital letters but I, L, O and U; lower case reads as upper case) and carry, most
// significant bit first: the transform, mutation and palette seeds (20 bits each), the
// picture count (16) and picture hash (32), the generation (5), zoom, panX, panY and
// partScale (the 64 bits of each double), paletteShift (8), auto mode (1) and two zero
// bits. The last character is a check over every character before it: a weighted sum
// in GF(32), which no single changed character and no swap of two different
// neighbours leaves intact.
//
// A picture in tone mode has the code "VN2" and twelve groups (99 characters): the
// same fields, then the brightness (8 bits, two's complement, in thirds of a stop)
// and 29 zero bits. A picture without tone mode keeps its "VN1" code.
//
// A varied composition (one its seeds alone do not make) has the code "VN3": its
// genome, with each transform's picture named by its content hash, so the code finds
// its pictures in any set that holds them. After "VN3" come groups of twelve
// characters, each after a '-', the last one shorter when the payload ends there; the
// payload carries, most significant bit first: tone mode (1) and the brightness (8,
// two's complement, 0 without tone), the generation (5), zoom, panX, panY and
// partScale (64 each), paletteShift (8), auto mode (1), the palette walk's start (8
// each) and step plus 24 (6 each) for red, green and blue, the transform count less 2
// (2), then for each transform its picture's content hash (32), its blend (1:
// additive) and the IEEE bits of x, y, angle and scale (32 each); zero bits to the
// end of the last character; then the check character, as in the other versions. A
// code of five transforms has 249 characters, one of two 144.
//
// A composition of seeds names its pictures by content too, in a "VN4" code: fifteen
// groups of seven characters (123 characters) that carry, most significant bit first,
// the transform, mutation and palette seeds (20 bits each), the picture count the
// transforms were drawn from (16), the generation (5), zoom, panX, panY and partScale
// (64 each), paletteShift (8), auto mode (1), tone mode (1) and the brightness (8, two's
// complement, 0 without tone), then for each of five transforms its picture's content
// hash (32) and blend (1: additive), zeros past the seed's transform count; then the
// check character. The program writes this version for every composition of seeds
// whose pictures it knows by content; "VN1" and "VN2" codes still read and draw as ever.
class CompositionCode {
public:
    // The keyword of the PNG text chunk that carries the code of a saved picture.
    static constexpr std::string_view pngKeyword = "Vornaly code";

    // The largest seed a code holds: each seed is 1..seedLimit, as ReseedStreams draws them.
    static constexpr int32_t seedLimit = 1000000;

    StreamSeeds seeds = {1, 1, 1};
    // The pictures the composition was made with; count is the number of pictures.
    PictureSetFingerprint pictures;
    // 1.., the depth of the generation shown (1: the first generation).
    int32_t generation = 1;
    // leastCodeZoom..greatestZoom (fractal/ViewControl.h), as the window reaches it.
    double zoom = 1.0;
    // -greatestPan..greatestPan.
    double panX = 0;
    double panY = 0;
    // leastPartScale..greatestPartScale.
    double partScale = 1.0;
    // 0..255.
    int32_t paletteShift = 0;
    bool autoMode = true;
    // Tone mode, and its brightness (-ToneCurve::maxSteps..maxSteps; 0 without tone).
    bool tone = false;
    int32_t brightness = 0;
    // A "VN3" code: the composition is `genome` (its pictures positions in the set
    // captured from; pictureContents holds their content hashes, which Show looks
    // up), and `seeds` and `pictures` mean nothing.
    bool varied = false;
    CompositionGenome genome;
    uint32_t pictureContents[5] = {};
    // Each transform's picture is drawn additive (else alpha-blended).
    bool pictureAdditive[5] = {};
    // A "VN4" code: the composition is that of `seeds` drawn as from pictures.count
    // pictures (pictures.hash means nothing), each transform i then showing the picture
    // of content pictureContents[i] with the blend of pictureAdditive[i].
    bool byContent = false;

    // The code of what the document shows; empty with `error` set when the document
    // shows no composition. The picture set is the one loaded now: a composition of
    // seeds whose pictures all have their content there has a "VN4" code, one whose
    // pictures it lacks a "VN1" or "VN2" code. A generation under way counts as grown:
    // showing the code grows it in full.
    static std::optional<CompositionCode> Capture(const PictureSetFingerprint& loaded, std::string& error);

    // Reads a code; spaces and line breaks around it, as a code copied from a chat or
    // a terminal comes, are no part of it. A text that is not a whole, valid code of a
    // known version, or whose view lies outside what the window can show, is refused
    // with a one-line reason in `error`.
    static std::optional<CompositionCode> Read(std::string_view text, std::string& error);

    // The text without the spaces, tabs and line breaks around it.
    static std::string_view Trim(std::string_view text);

    // The text of the code; Read gives this code back from it. Each field is written
    // in its width (higher bits dropped), so values that Read would refuse, such as
    // seed 0 or a NaN zoom, make a text that Read refuses.
    std::string Text() const;

    // Makes the document show this code as the N key would start a composition: a new
    // scene composed from the seeds, grown to the generation, with the view and the
    // colours of the code. The key delay under way runs on. Returns an empty text, or one line saying what differs: the
    // pictures loaded are not the code's (the picture still draws, from these), or
    // the generation could not be grown in full.
    std::string Show(const PictureSetFingerprint& loaded) const;

    // One line naming the pictures of a "VN3" or "VN4" code that the loaded set lacks (by name
    // when `known` has a picture of that content, by content hash otherwise); empty
    // when every picture is there, and for the other versions. Show draws nothing of a
    // code with a missing picture.
    std::string MissingPictures(const PictureSetFingerprint& loaded,
                                const PictureSetFingerprint& known = PictureSetFingerprint{}) const;

    // The code with a variation's genome in place of its composition: a "VN3" code of
    // the first generation grown as far as `generation` allows, in auto mode, its
    // pictures named by their content in `loaded`.
    CompositionCode WithGenome(const CompositionGenome& genome, const PictureSetFingerprint& loaded) const;
};
