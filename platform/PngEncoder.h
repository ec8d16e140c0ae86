#pragma once
// PNG files of 32-bit pictures, written so that they read back quickly: each row is filtered
// with whichever of None, Sub and Up leaves it smallest, never with Average or Paeth, whose undoing
// costs a reader several times as much. The programs read their pictures at every start.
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
