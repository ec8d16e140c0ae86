#pragma once
// Reading the PNG files the programs read at every start (their pictures, as PngEncoder writes
// them) straight into premultiplied 32-bit pixels, or a palette picture into a byte an index where
// the store keeps it so: 8-bit RGB and RGBA, and palettes of any depth with or without
// transparency, not interlaced. Other kinds (grey, 16-bit, interlaced, RGB with a
// transparent colour) are left to the general reader, which the caller falls back on.
#include <cstddef>
#include <cstdint>

namespace PngDecoding
{
// Where the pixels go: memory for `height` rows of `width` 0xAARRGGBB words, `stride` words from
// one row to the next, or null when there is none.
class IPixelStore
{
public:
    virtual uint32_t* Allocate(int width, int height, size_t& stride) = 0;
    // For a palette picture: memory for `height` rows of `width` indexes, `stride` bytes from one
    // row to the next, index i standing for the premultiplied word `colours[i]`; null when the
    // store keeps words only, and the decoder then asks Allocate for them.
    virtual uint8_t* AllocateIndexes(int width, int height, const uint32_t (&colours)[256], size_t& stride)
    {
        (void)width, (void)height, (void)colours, (void)stride;
        return nullptr;
    }

protected:
    ~IPixelStore() = default;
};

enum class EResult
{
    kDecoded,
    kNotHandled,   // a valid header of a kind this reader leaves to another; nothing allocated
    kBad,          // not a PNG file, damaged or truncated, too large, or out of memory
};

struct CDecoded
{
    bool translucent = false;   // some pixel is not opaque
    int dotsPerMeterX = 0;      // from the pHYs chunk, 0 without one
    int dotsPerMeterY = 0;
};

// Decodes the file's bytes; the pixels come premultiplied as value * alpha / 255. Pictures wider
// or taller than `maxSide` are refused as bad.
EResult Decode(const uint8_t* data, size_t size, int maxSide, IPixelStore& store, CDecoded& decoded);
}
