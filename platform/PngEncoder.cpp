#include "platform/PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace PngEncoding
{
namespace
{
constexpr int kMaxSide = 16384;

struct CSink
{
    std::vector<uint8_t>* out = nullptr;
};

void Write(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<CSink*>(png_get_io_ptr(png));
    try
    {
        sink->out->insert(sink->out->end(), data, data + length);
    }
    catch (const std::bad_alloc&)
    {
        png_error(png, "out of memory");
    }
}

void Flush(png_structp) {}

// libpng leaves through longjmp on an error: nothing with a destructor may live in this frame.
bool WriteRows(png_structp png, png_infop info, const CPixels& picture)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.dotsPerMeterX > 0 && picture.dotsPerMeterY > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(picture.dotsPerMeterX),
                     static_cast<png_uint_32>(picture.dotsPerMeterY), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    // The words lie in memory as B, G, R, A.
    png_set_bgr(png);
    if (!picture.alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < picture.height; ++y)
    {
        const uint32_t* row = picture.pixels + static_cast<size_t>(y) * picture.stride;
        png_write_row(png, reinterpret_cast<png_const_bytep>(row));
    }
    png_write_end(png, info);
    return true;
}
}

bool Encode(const CPixels& picture, std::vector<uint8_t>& out)
{
    if (!picture.pixels || picture.width < 1 || picture.height < 1 || picture.width > kMaxSide ||
        picture.height > kMaxSide || picture.stride < static_cast<size_t>(picture.width))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const size_t before = out.size();
    CSink sink{&out};
    png_set_write_fn(png, &sink, &Write, &Flush);
    const bool written = WriteRows(png, info, picture);
    png_destroy_write_struct(&png, &info);
    if (!written)
        out.resize(before);
    return written;
}
}
