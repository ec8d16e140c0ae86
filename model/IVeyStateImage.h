#pragma once
// What the model's drawing code needs of a "bitmap" resource (a strip of equally sized states):
// the text writer's bitmap fonts draw through it. The state bitmap of the interface implements it.
#include "platform/Geometry.h"

#include <cstdint>
#include <string>

namespace UL
{
class CDrawInfo;
}

// The file an image's pixels are read from, as its header tells before any pixel is read.
struct CVeyPictureFile
{
    std::string identity;   // the same for every name that reaches the file; empty without a file
    uint64_t bytes = 0;     // what its pixels take once read; 0 when the header does not tell
};

class IVeyStateImage
{
public:
    virtual ~IVeyStateImage() = default;
    // Loads the image on the first reference; false when it cannot be loaded.
    virtual bool AddRef() = 0;
    virtual void Release() = 0;
    virtual int32_t GetStateCount() const = 0;
    // The size of a state (-1: the plain state size).
    virtual void GetStateSize(CSize& size, int32_t state) const = 0;
    virtual void DrawState(const UL::CDrawInfo& info, const CPoint& point, int32_t state) = 0;
    // The file the image would be read from, for counting the script's pictures before any is
    // read; an image that reads no file has none.
    virtual CVeyPictureFile GetPictureFile() { return CVeyPictureFile(); }
};
