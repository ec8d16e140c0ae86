#pragma once
// The first bytes of picture files, for fixtures of pictures that claim a size without holding
// its pixels: a few dozen bytes on the disk stand for gigabytes once read.
#include <cstdint>
#include <string>

// A PNG file's signature and header chunk (8-bit RGBA) of that size, and nothing after them.
std::string PngHeaderBytes(uint32_t width, uint32_t height);
