#pragma once
// PNG files of 32-bit pictures, written so that they read back quickly, as the programs read their
// pictures at every start: rows unfiltered (nothing to undo on reading) and compressed hard (long
// matches, few symbols to inflate). A picture of at most 256 colours (the programs' panels are
// drawn in a few dozen) is written with a palette: a byte a pixel to inflate instead of four.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PngEncoding
{
struct CPixels
{
    const uint32_t* pixels = nullptr;   // 0xAARRGGBB words, straight (not premultiplied) alpha
    int width = 0;
    int height = 0;
    size_t stride = 0;                  // words from one row to the next
    bool alpha = true;                  // false: written as RGB, the alpha bytes not looked at
    int dotsPerMeterX = 0;              // the pHYs chunk when both are above 0
    int dotsPerMeterY = 0;
};

// Appends the PNG file to `out`; false (and `out` as it was) when the picture is empty or too
// large, or memory runs out.
bool Encode(const CPixels& picture, std::vector<uint8_t>& out);
}
