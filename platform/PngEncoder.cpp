#include "platform/PngEncoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <iterator>
#include <memory>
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

// The colours of a picture of at most 256 of them, each with its palette index: the translucent
// ones first, so that the transparency chunk stops at the last of them.
class CPalette
{
public:
    CPalette() { std::fill(std::begin(m_indices), std::end(m_indices), int16_t(-1)); }

    // False when the picture has more than 256 colours.
    bool Collect(const CPixels& picture)
    {
        uint32_t found[kMaxColours];
        int count = 0;
        for (int y = 0; y < picture.height; ++y)
        {
            const uint32_t* row = picture.pixels + static_cast<size_t>(y) * picture.stride;
            for (int x = 0; x < picture.width; ++x)
            {
                const uint32_t colour = ColourOf(row[x], picture.alpha);
                if (Find(colour) >= 0)
                    continue;
                if (count == kMaxColours)
                    return false;
                found[count] = colour;
                Insert(colour, count++);
            }
        }
        m_count = 0;
        for (const bool translucent : {true, false})
            for (int i = 0; i < count; ++i)
                if ((found[i] >> 24 != 0xFF) == translucent)
                {
                    const uint32_t colour = found[i];
                    m_entries[m_count] = png_color{static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                                                   static_cast<png_byte>(colour)};
                    m_alphas[m_count] = static_cast<png_byte>(colour >> 24);
                    if (translucent)
                        m_translucent = m_count + 1;
                    Insert(colour, m_count++);
                }
        return true;
    }

    static uint32_t ColourOf(uint32_t pixel, bool alpha) { return alpha ? pixel : pixel | 0xFF000000u; }
    // The index of a colour the picture has.
    png_byte IndexOf(uint32_t colour) const { return static_cast<png_byte>(Find(colour)); }
    const png_color* Entries() const { return m_entries; }
    int Count() const { return m_count; }
    const png_byte* Alphas() const { return m_alphas; }
    int TranslucentCount() const { return m_translucent; }

private:
    static constexpr int kMaxColours = 256;
    static constexpr size_t kSlots = 1024;   // open addressing, at most a quarter full

    static size_t SlotOf(uint32_t colour) { return (colour * 2654435761u) >> 22; }

    int Find(uint32_t colour) const
    {
        for (size_t slot = SlotOf(colour);; slot = (slot + 1) % kSlots)
        {
            if (m_indices[slot] < 0)
                return -1;
            if (m_keys[slot] == colour)
                return m_indices[slot];
        }
    }

    // Adds the colour, or gives it a new index.
    void Insert(uint32_t colour, int index)
    {
        size_t slot = SlotOf(colour);
        while (m_indices[slot] >= 0 && m_keys[slot] != colour)
            slot = (slot + 1) % kSlots;
        m_keys[slot] = colour;
        m_indices[slot] = static_cast<int16_t>(index);
    }

    uint32_t m_keys[kSlots] = {};
    int16_t m_indices[kSlots];   // -1: a free slot
    png_color m_entries[kMaxColours] = {};
    png_byte m_alphas[kMaxColours] = {};
    int m_count = 0;
    int m_translucent = 0;
};

void WritePhysicalSize(png_structp png, png_infop info, const CPixels& picture)
{
    if (picture.dotsPerMeterX > 0 && picture.dotsPerMeterY > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(picture.dotsPerMeterX),
                     static_cast<png_uint_32>(picture.dotsPerMeterY), PNG_RESOLUTION_METER);
}

// Rows left unfiltered, as nothing is then undone on reading, and compressed hard: the longer the
// matches, the fewer symbols to inflate. For drawn pictures this is also the smallest file.
void ChooseQuickRows(png_structp png)
{
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
}

// Called inside WriteRows' setjmp frame.
bool WritePaletteRows(png_structp png, png_infop info, const CPixels& picture, const CPalette& palette,
                      png_bytep indexRow)
{
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.Entries(), palette.Count());
    if (palette.TranslucentCount() > 0)
        png_set_tRNS(png, info, palette.Alphas(), palette.TranslucentCount(), nullptr);
    WritePhysicalSize(png, info, picture);
    ChooseQuickRows(png);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
    {
        const uint32_t* row = picture.pixels + static_cast<size_t>(y) * picture.stride;
        for (int x = 0; x < picture.width; ++x)
            indexRow[x] = palette.IndexOf(CPalette::ColourOf(row[x], picture.alpha));
        png_write_row(png, indexRow);
    }
    png_write_end(png, info);
    return true;
}

// libpng leaves through longjmp on an error: nothing with a destructor may live in this frame.
// With `palette`, `indexRow` holds a row's indices (a byte per pixel) on their way out.
bool WriteRows(png_structp png, png_infop info, const CPixels& picture, const CPalette* palette, png_bytep indexRow)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (palette)
        return WritePaletteRows(png, info, picture, *palette, indexRow);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    WritePhysicalSize(png, info, picture);
    ChooseQuickRows(png);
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
    // Before libpng's frame: nothing with a destructor may live there.
    std::unique_ptr<CPalette> palette;
    std::vector<png_byte> indexRow;
    try
    {
        palette = std::make_unique<CPalette>();
        if (palette->Collect(picture))
            indexRow.resize(static_cast<size_t>(picture.width));
        else
            palette.reset();
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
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
    const bool written = WriteRows(png, info, picture, palette.get(), indexRow.data());
    png_destroy_write_struct(&png, &info);
    if (!written)
        out.resize(before);
    return written;
}
}
