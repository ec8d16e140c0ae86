#include "tests/support/PictureHeader.h"

namespace
{
std::string BigEndian32(uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}
}

std::string PngHeaderBytes(uint32_t width, uint32_t height)
{
    // The chunk's checksum is left 0: what reads the header alone does not check it.
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + "IHDR" + BigEndian32(width) + BigEndian32(height) +
           std::string("\x08\x06\0\0\0", 5) + BigEndian32(0);
}
