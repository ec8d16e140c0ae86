/*
 * Loads the state bitmaps that the script describes. Load reads the frame count, the direction,
 * the mask flag and two optional number tables, and the file is looked up under one bitmap folder
 * shared by all bitmaps. Pictures are reference counted: the first AddRef loads the file, or
 * reuses a picture already loaded for the same file identity through a map of weak pointers. The
 * last Release drops this bitmap's hold, so a picture dies with its last holder. Each number table
 * holds two entries per state: an offset subtracted from the draw point at index 2 * state, and a
 * frame size at index 2 * state + 1.
 */
#include "ui/controls/CVeyStateBitmap.h"

#include "model/CVeyAttributeReader.h"
#include "model/CVeyResourceManager.h"
#include "model/CVeyTable.h"
#include "toolkit/gt/NumberText.h"
#include "toolkit/ul/Input.h"

#include <map>
#include <memory>

namespace
{
std::string& BitmapFolder()
{
    // Function-local statics, so nothing depends on the order in which statics of different files
    // are initialized.
    static std::string folder;
    return folder;
}

// The pictures bitmaps hold, by the identity of their file; a picture lives as long as a bitmap
// holds it.
std::map<std::string, std::weak_ptr<UL::APicture>>& SharedPictures()
{
    static std::map<std::string, std::weak_ptr<UL::APicture>> pictures;
    return pictures;
}

// Entry `index` of the table, or null without a table or beyond its end.
const int32_t* TableEntry(const CVeyIntegerTable* table, int64_t index)
{
    // The index is 64-bit, so 2 * state + 1 cannot overflow; a negative or oversized index gives
    // null.
    if (!table || index < 0 || index > INT32_MAX)
        return nullptr;
    return table->GetAt(static_cast<int32_t>(index));
}
}

void CVeyStateBitmap::SetBitmapFolder(const std::string& folder) { BitmapFolder() = folder; }
const std::string& CVeyStateBitmap::GetBitmapFolder() { return BitmapFolder(); }

bool CVeyStateBitmap::Load(CAttributes& attributes)
{
    if (!CVeyResource::Load(attributes))
        return false;
    // Builds one error callback per message, each reporting the offending attribute value.
    const auto detail = [this](const char* message) {
        return [this, message](const std::string& value) { ReportErrorWithDetail(message, value); };
    };
    // Number tables are built before bitmaps, so the names resolve now.
    const CVeyResources<CVeyIntegerTable>& tables = CVeyResourceManager::GetInstance().GetIntegerTables();
    // The current values are the defaults, so attributes that are left out keep them.
    int32_t stateCount = GetStateCount();
    int32_t direction = m_picture.IsHorizontal() ? 1 : 0;
    int32_t mask = m_picture.HasMasks() ? 1 : 0;
    const bool read =
        CVeyAttributeReader()
            .NumberIn("stateCount", stateCount, 1, INT32_MAX, detail("Bitmap state count is invalid."),
                      detail("Bitmap state count must be greater than 0."))
            .NumberIn("direction", direction, 0, 1, detail("Bitmap direction is invalid."),
                      detail("Bitmap direction must be 0 (vertical) or 1 (horizontal)."))
            .NumberIn("mask", mask, 0, 1, detail("Bitmap maskColor is invalid."),
                      detail("Bitmap mask must be 0 (do not use) or 1 (use)."))
            .Resource("xOffsetNumberTableRef", m_xTable, tables, detail("Unable to find number table."))
            .Resource("yOffsetNumberTableRef", m_yTable, tables, detail("Unable to find number table."))
            .Read(attributes);
    // The setters run whether or not the read succeeded.
    SetStateCount(stateCount);
    SetDirection(direction == 1);
    SetMask(mask == 1);
    return read;
}

std::string CVeyStateBitmap::GetFilePath() const
{
    std::string file = GetName();
    // A name with a dot anywhere is taken to carry its extension: "button" becomes "button.bmp"
    // and "icon.png" stays. The folder is prepended as is, so it needs its own trailing separator.
    if (file.find('.') == std::string::npos)
        file += ".bmp";
    return GetBitmapFolder() + file;
}

const CPictureFileInfo& CVeyStateBitmap::ResolveFile()
{
    const std::string path = GetFilePath();
    const double ratio = GetScreenDevicePixelRatio();
    // Peeks again only when the path or the screen's device pixel ratio has changed, as both go
    // into PeekPictureFile.
    if (path != m_resolvedPath || ratio != m_resolvedRatio)
    {
        m_file = PeekPictureFile(path, ratio);
        m_resolvedPath = path;
        m_resolvedRatio = ratio;
    }
    return m_file;
}

CVeyPictureFile CVeyStateBitmap::GetPictureFile()
{
    const CPictureFileInfo& file = ResolveFile();
    CVeyPictureFile picture;
    picture.identity = file.identity;
    // Four bytes per pixel, multiplied in 64 bits: 100 x 50 pixels give 20000.
    picture.bytes = static_cast<uint64_t>(file.pixels.cx) * static_cast<uint64_t>(file.pixels.cy) * 4;
    return picture;
}

bool CVeyStateBitmap::TakePicture()
{
    const std::string identity = ResolveFile().identity;
    auto& shared = SharedPictures();
    // Reuses a live picture of the same file; an expired entry falls through to a new load and is
    // overwritten below.
    if (!identity.empty())
        if (const auto found = shared.find(identity); found != shared.end())
            if (std::shared_ptr<UL::APicture> picture = found->second.lock())
            {
                m_picture.SetPicture(std::move(picture));
                return true;
            }
    // The factory's raw pointer goes straight into the shared pointer, which owns it from here on.
    std::shared_ptr<UL::APicture> picture(UL::CPictureFactory::Instance().CreatePicture());
    if (!picture->Load(GetFilePath()))
        return false;
    // Without an identity (a file Qt's reader finds by another name) the picture stays this
    // bitmap's own.
    if (!identity.empty())
        shared[identity] = picture;
    m_picture.SetPicture(std::move(picture));
    return true;
}

bool CVeyStateBitmap::AddRef()
{
    // Only the first reference loads. A failed load leaves the count at 0, so the next AddRef
    // tries again.
    if (m_refCount == 0 && !TakePicture())
    {
        // A control that cannot load its bitmap only names itself; the script's author also needs
        // to know which file is missing or cannot be decoded.
        ReportErrorWithDetail("Unable to read bitmap file.", GetFilePath());
        return false;
    }
    ++m_refCount;
    return true;
}

void CVeyStateBitmap::Release()
{
    // Releases beyond the references taken are ignored.
    if (m_refCount <= 0)
        return;
    if (--m_refCount != 0)
        return;
    // An empty picture of its own: the shared one goes with the last bitmap that held it.
    m_picture.SetPicture(std::shared_ptr<UL::APicture>(UL::CPictureFactory::Instance().CreatePicture()));
    // Drops the map entry once nothing holds its picture, using the identity of the last resolve.
    auto& shared = SharedPictures();
    if (const auto found = m_file.identity.empty() ? shared.end() : shared.find(m_file.identity);
        found != shared.end() && found->second.expired())
        shared.erase(found);
}

void CVeyStateBitmap::GetStateSize(CSize& size, int32_t state) const
{
    size = m_picture.GetStateSize();
    // A negative state gets the plain frame size, without table lookups.
    if (state < 0)
        return;
    // Sizes sit at odd indexes: state 3 reads index 7 of each table.
    if (const int32_t* width = TableEntry(m_xTable, 2 * static_cast<int64_t>(state) + 1))
        size.cx = *width;
    if (const int32_t* height = TableEntry(m_yTable, 2 * static_cast<int64_t>(state) + 1))
        size.cy = *height;
}

void CVeyStateBitmap::DrawState(const UL::CDrawInfo& info, const CPoint& point, int32_t state)
{
    CPoint at = point;
    // Offsets sit at even indexes: state 3 moves the draw point left by x-table entry 6 and up by
    // y-table entry 6.
    if (const int32_t* dx = TableEntry(m_xTable, 2 * static_cast<int64_t>(state)))
        at.x -= *dx;
    if (const int32_t* dy = TableEntry(m_yTable, 2 * static_cast<int64_t>(state)))
        at.y -= *dy;
    m_picture.DrawState(info.m_dc, at, state);
}

bool CVeyStateBitmap::GetOpaqueStateRect(const CPoint& point, int32_t state, CRect& rect) const
{
    // The same shift as DrawState, so the rectangle lies where that draw goes.
    CPoint at = point;
    if (const int32_t* dx = TableEntry(m_xTable, 2 * static_cast<int64_t>(state)))
        at.x -= *dx;
    if (const int32_t* dy = TableEntry(m_yTable, 2 * static_cast<int64_t>(state)))
        at.y -= *dy;
    return m_picture.GetOpaqueStateRect(at, state, rect);
}

void CVeyStateBitmap::DrawQuarters(const UL::CDrawInfo& info, const CPoint& point, const CSize& size, int32_t state)
{
    const int32_t w = size.cx, h = size.cy;
    if (!info.m_dc || w <= 0 || h <= 0)
        return;
    const CSize stateSize = m_picture.GetStateSize();
    const int64_t along = static_cast<int64_t>(state) * (m_picture.IsHorizontal() ? stateSize.cx : stateSize.cy);
    // Negative states and offsets beyond int32 draw nothing.
    if (along < 0 || along > INT32_MAX)
        return;
    const CPoint origin = m_picture.IsHorizontal() ? CPoint(static_cast<int32_t>(along), 0)
                                                   : CPoint(0, static_cast<int32_t>(along));
    // Draws the frame's four corners, each half of the target taking the matching corner: a 5-wide
    // target from a 20-wide frame takes columns 0..1 from the left edge and columns 17..19 from
    // the right.
    const int32_t hw = w / 2, hh = h / 2;
    UL::APicture& picture = m_picture.GetPicture();
    CDC* dc = info.m_dc;
    picture.Draw(dc, point, CSize(hw, hh), origin);
    picture.Draw(dc, CPoint(point.x + hw, point.y), CSize(w - hw, hh),
                 origin + CPoint(stateSize.cx - (w - hw), 0));
    picture.Draw(dc, CPoint(point.x, point.y + hh), CSize(hw, h - hh),
                 origin + CPoint(0, stateSize.cy - (h - hh)));
    picture.Draw(dc, CPoint(point.x + hw, point.y + hh), CSize(w - hw, h - hh),
                 origin + CPoint(stateSize.cx - (w - hw), stateSize.cy - (h - hh)));
}
