#include "platform/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace PngDecoding
{
namespace
{
struct CSource
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

void Read(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<CSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// A pixel premultiplied as value * alpha / 255.
inline uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    if (a == 255)
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    if (a == 0)
        return 0;
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// The premultiplied pixel of every index; true when all are opaque. Indices past the palette are
// opaque black, as libpng expands them.
bool PaletteColours(png_structp png, png_infop info, uint32_t (&colours)[256])
{
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    bool opaque = true;
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    for (int i = 0; i < 256; ++i)
    {
        if (!entries || i >= count)
        {
            colours[i] = 0xFF000000u;
            continue;
        }
        const uint32_t a = alphas && i < alphaCount ? alphas[i] : 255;
        colours[i] = Premultiplied(a, entries[i].red, entries[i].green, entries[i].blue);
        opaque = opaque && a == 255;
    }
    return opaque;
}

// The rows as premultiplied words; `colours` is the palette of a palette picture (`opaquePalette`
// when none of its colours is translucent), null otherwise.
void ReadWordRows(png_structp png, uint32_t* pixels, size_t stride, png_uint_32 width, png_uint_32 height,
                  const uint32_t* colours, bool opaquePalette, bool rgba, uint32_t& alphaOfAll)
{
    for (png_uint_32 y = 0; y < height; ++y)
    {
        uint32_t* row = pixels + static_cast<size_t>(y) * stride;
        if (colours)
        {
            // The indices go to the last quarter of the row and are looked up from its start: a
            // pixel written never reaches an index not yet read.
            png_bytep indices = reinterpret_cast<png_bytep>(row) + 3 * static_cast<size_t>(width);
            png_read_row(png, indices, nullptr);
            if (opaquePalette)
                for (png_uint_32 x = 0; x < width; ++x)
                    row[x] = colours[indices[x]];
            else
                for (png_uint_32 x = 0; x < width; ++x)
                {
                    const uint32_t pixel = colours[indices[x]];
                    row[x] = pixel;
                    alphaOfAll &= pixel >> 24;
                }
            continue;
        }
        png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
        if (rgba)
        {
            // R, G, B, A bytes become premultiplied words in place.
            const png_byte* bytes = reinterpret_cast<png_bytep>(row);
            for (png_uint_32 x = 0; x < width; ++x, bytes += 4)
            {
                const uint32_t pixel = Premultiplied(bytes[3], bytes[0], bytes[1], bytes[2]);
                alphaOfAll &= bytes[3];
                row[x] = pixel;
            }
        }
    }
}

// libpng leaves through longjmp on an error: nothing with a destructor may live in this frame.
EResult ReadRows(png_structp png, png_infop info, int maxSide, IPixelStore& store, CDecoded& decoded)
{
    if (setjmp(png_jmpbuf(png)))
        return EResult::kBad;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (width > static_cast<png_uint_32>(maxSide) || height > static_cast<png_uint_32>(maxSide))
        return EResult::kBad;
    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    const bool rgb = colourType == PNG_COLOR_TYPE_RGB && !png_get_valid(png, info, PNG_INFO_tRNS);
    const bool rgba = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (interlace != PNG_INTERLACE_NONE || !(palette || rgb || rgba) || (!palette && depth != 8))
        return EResult::kNotHandled;
    uint32_t colours[256];
    bool opaquePalette = false;
    if (palette)
    {
        opaquePalette = PaletteColours(png, info, colours);
        // A byte an index, whatever the depth.
        png_set_packing(png);
    }
    else if (rgb)
    {
        // Words in memory as B, G, R, A.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * (palette ? 1 : 4))
        return EResult::kNotHandled;
    uint32_t alphaOfAll = 0xFF;   // the alpha bytes of every pixel, anded
    size_t stride = 0;
    if (uint8_t* indexes = palette ? store.AllocateIndexes(static_cast<int>(width), static_cast<int>(height), colours, stride)
                                   : nullptr)
    {
        if (stride < width)
            return EResult::kBad;
        for (png_uint_32 y = 0; y < height; ++y)
        {
            png_bytep row = indexes + static_cast<size_t>(y) * stride;
            png_read_row(png, row, nullptr);
            if (!opaquePalette)
                for (png_uint_32 x = 0; x < width; ++x)
                    alphaOfAll &= colours[row[x]] >> 24;
        }
    }
    else if (uint32_t* pixels = store.Allocate(static_cast<int>(width), static_cast<int>(height), stride);
             pixels && stride >= width)
        ReadWordRows(png, pixels, stride, width, height, palette ? colours : nullptr, opaquePalette, rgba,
                     alphaOfAll);
    else
        return EResult::kBad;
    png_read_end(png, nullptr);
    decoded.translucent = alphaOfAll != 0xFF;
    if (png_get_valid(png, info, PNG_INFO_pHYs))
    {
        decoded.dotsPerMeterX = static_cast<int>(png_get_x_pixels_per_meter(png, info));
        decoded.dotsPerMeterY = static_cast<int>(png_get_y_pixels_per_meter(png, info));
    }
    return EResult::kDecoded;
}
}

EResult Decode(const uint8_t* data, size_t size, int maxSide, IPixelStore& store, CDecoded& decoded)
{
    decoded = CDecoded();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return EResult::kBad;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return EResult::kBad;
    }
    CSource source{data, size, 0};
    png_set_read_fn(png, &source, &Read);
    // The zlib stream's own checksum costs a third of inflating it; the chunk checksums, still
    // checked, already catch a damaged file.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    const EResult result = ReadRows(png, info, maxSide, store, decoded);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}
}
