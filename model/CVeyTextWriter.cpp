/*
 * Reads a text writer's font, colours, alignment, truncation and optional bitmap font from
 * attributes, and draws one line of text with them. Load parses the known attributes into settings
 * and leaves the rest in the list. It takes a reference on the bitmap, then passes the settings to
 * SetFont. CTextWriter's SetFont builds the GDI font and forgets the measured ellipsis width. Draw
 * uses the bitmap font when one is set; otherwise it selects the font and colours into a saved
 * device context, cuts the text to the rectangle when truncation is on, and places it by
 * alignment, either level or rotated to run upward.
 */
#include "model/CVeyTextWriter.h"

#include "model/CVeyResourceManager.h"
#include "model/IVeyStateImage.h"
#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/Strings.h"
#include "toolkit/ul/Input.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Each component is read as unsigned 16 bits, and its high byte is kept: -256 (0xFF00) gives 255,
// and 32767 gives 127.
COLORREF VeyColorFromTriple(const GT::CShortTriple& colour)
{
    const auto high = [](int16_t component) { return static_cast<uint16_t>(component) >> 8; };
    return RGB(high(colour.red), high(colour.green), high(colour.blue));
}

namespace
{
// The index of `text` (trimmed, any letter case) among `words`, or -1.
int32_t WordIndex(const std::string& text, std::initializer_list<const char*> words)
{
    const std::string word = GT::MakeLower(GT::TrimCopy(text));
    int32_t index = 0;
    for (const char* candidate : words)
    {
        if (word == candidate)
            return index;
        ++index;
    }
    return -1;
}
}

bool CVeyTextWriter::Load(CAttributes& attributes)
{
    if (!CVeyResource::Load(attributes))
        return false;
    CVeyFontSettings settings;
    CAttributes rest;
    // Once a value fails, ok stays false, and Load returns false after handing the attributes
    // back.
    bool ok = true;
    // In list order, so that of two spellings of one attribute the later wins.
    for (const CVeyElementDefinition::CAttribute& attribute : attributes)
    {
        const std::string& name = attribute.first;
        const std::string& value = attribute.second;
        // After the first failing value, each later attribute is passed to the caller unparsed.
        if (!ok)
        {
            rest.push_back(attribute);
            continue;
        }
        int32_t number = 0;
        int32_t word = 0;
        if (name == "fontFaceName")
        {
            if (!GT::Trim(value, settings.faceName))
                ReportErrorWithDetail("Text writer fontFaceName is invalid.", value);
        }
        else if (name == "fontHeight")
        {
            if ((ok = GT::StringToLong(value, &number)))
                settings.height = number;
            else
                ReportErrorWithDetail("Text writer fontHeight is invalid.", value);
        }
        else if (name == "fontColor")
        {
            if (!(ok = GT::StringToShortTriple(value, &settings.fontColor)))
                ReportErrorWithDetail("Text writer fontColor is invalid.", value);
        }
        else if (name == "backgroundColor")
        {
            if (!(ok = GT::StringToShortTriple(value, &settings.backgroundColor)))
                ReportErrorWithDetail("Text writer backgroundColor is invalid.", value);
        }
        else if (name == "verticalFont")
        {
            // "false" gives 0 and "true" gives 1; any other word gives -1 and fails.
            if ((ok = (word = WordIndex(value, {"false", "true"})) >= 0))
                settings.vertical = word == 1;
            else
                ReportErrorWithDetail("Text writer verticalFont is invalid.", value);
        }
        else if (name == "textAlignmentHorizontal" || name == "textAlignment")
        {
            // The indices match EHorizontal: left 0, center 1, right 2. "textAlignment" is a
            // second spelling of the same attribute.
            if ((ok = (word = WordIndex(value, {"left", "center", "right"})) >= 0))
                settings.horizontalAlignment = word;
            else
                ReportErrorWithDetail("Text writer textAlignmentHorizontal is invalid.", value);
        }
        else if (name == "textAlignmentVertical")
        {
            // The indices match EVertical: top 0, center 1 (MIDDLE), bottom 2.
            if ((ok = (word = WordIndex(value, {"top", "center", "bottom"})) >= 0))
                settings.verticalAlignment = word;
            else
                ReportErrorWithDetail("Text writer textAlignmentVertical is invalid.", value);
        }
        else if (name == "backgroundMode")
        {
            // The indices match EBackground: opaque 0, transparent 1.
            if ((ok = (word = WordIndex(value, {"opaque", "transparent"})) >= 0))
                settings.backgroundMode = word;
            else
                ReportErrorWithDetail("Text writer backgroundMode is invalid.", value);
        }
        else if (name == "truncate")
        {
            // Any nonzero number turns truncation on.
            if ((ok = GT::StringToLong(value, &number)))
                m_truncate = number != 0;
            else
                ReportErrorWithDetail("Text writer truncate is invalid.", value);
        }
        else if (name == "bitmapRef")
        {
            // A resource found under the name that is not an IVeyStateImage fails like a missing
            // one.
            auto* bitmap =
                dynamic_cast<IVeyStateImage*>(CVeyResourceManager::GetInstance().GetBitmaps().FindResource(value));
            if ((ok = bitmap != nullptr))
                m_bitmapFont = bitmap;
            else
                ReportErrorWithDetail("Unable to find bitmap.", value);
        }
        else
            rest.push_back(attribute);
    }
    // The caller's list now holds only the attributes not consumed here.
    attributes.swap(rest);
    if (!ok)
        return false;
    // The reference is taken only after every attribute has parsed. When AddRef fails, the pointer
    // is cleared before Load fails.
    if (m_bitmapFont && !m_bitmapFont->AddRef())
    {
        ReportError("Unable to create bitmap.");
        m_bitmapFont = nullptr;
        return false;
    }
    // Load's result is SetFont's; a bitmap font stays set even when SetFont fails.
    return SetFont(settings);
}

bool CTextWriter::SetFont(const CVeyFontSettings& settings)
{
    LOGFONT log;
    // A negative height asks for the character height rather than the cell height; GetFont turns
    // it back to positive.
    log.lfHeight = -settings.height;
    log.lfWidth = 0;
    // 900 tenths of a degree rotate the text a quarter turn counterclockwise, so it runs upward.
    log.lfEscapement = log.lfOrientation = settings.vertical ? 900 : 0;
    log.lfWeight = FW_NORMAL;
    log.lfCharSet = 1;
    log.lfOutPrecision = 7;
    log.lfClipPrecision = 16;
    // The face name "DEFAULT" is replaced by "DEFAULT_GUI_FONT".
    const std::string face = settings.faceName == "DEFAULT" ? std::string("DEFAULT_GUI_FONT") : settings.faceName;
    // A logical font holds 31 characters of face name; longer names are cut.
    std::strncpy(log.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    CFont font;
    // A throwaway font tests the LOGFONT first, so a failure leaves the writer's font and settings
    // unchanged.
    if (!font.CreateFontIndirect(&log))
        return false;
    m_font.CreateFontIndirect(&log);
    m_settings = settings;
    // The stored name is the possibly cut one, so m_settings and GetFont agree.
    m_settings.faceName = log.lfFaceName;
    // The ellipsis width depends on the font, so it is measured again on the next cut.
    m_ellipsisWidth = -1;
    return true;
}

bool CTextWriter::GetFont(CVeyFontSettings& settings) const
{
    LOGFONT log;
    if (!m_font.GetLogFont(&log))
        return false;
    settings = m_settings;
    settings.faceName = log.lfFaceName;
    settings.height = log.lfHeight < 0 ? -log.lfHeight : log.lfHeight;
    return true;
}

void CTextWriter::DrawBitmapText(const UL::CDrawInfo& info, const CRect& rect, const std::string& text)
{
    const int32_t states = m_bitmapFont->GetStateCount();
    // A bitmap without states draws nothing.
    if (states < 1)
        return;
    int32_t x = rect.left;
    for (const char c : text)
    {
        // With truncation on, drawing stops at the first character that would start at or past the
        // right edge; the last character drawn may still overrun it.
        if (m_truncate && x >= rect.right)
            break;
        const int32_t code = static_cast<signed char>(c);
        // Codes below 32, including bytes above 127 (negative as signed char), draw state 0. Codes
        // above 126 draw state 94. A state past the bitmap's last uses the last one. For example,
        // 'A' (65) draws state 33.
        const int32_t state = std::min(std::min(std::max(code, 32), 126) - 32, states - 1);
        CSize size;
        m_bitmapFont->GetStateSize(size, state);
        m_bitmapFont->DrawState(info, CPoint(x, rect.top), state);
        // A negative width advances by nothing.
        x += std::max<int32_t>(size.cx, 0);
    }
}

std::string CTextWriter::Truncated(CDC& dc, const std::string& text, int32_t room, bool* truncated)
{
    *truncated = false;
    // When truncation is off or the whole text fits, the text comes back unchanged and *truncated
    // stays false.
    if (!m_truncate || dc.GetTextExtent(text).cx <= room)
        return text;
    if (m_ellipsisWidth < 0)
        m_ellipsisWidth = dc.GetTextExtent("...").cx;
    // Cut from the end until the rest and "..." are narrower than the room; a room narrower than
    // "..." itself ends with "..." alone. The cut falls between characters, never inside one
    // (a Japanese character is three bytes).
    std::vector<size_t> ends;
    // ends[k-1] is the byte offset just after the k-th character, so text.substr(0, ends[k-1])
    // holds the first k characters.
    for (size_t at = 0; at < text.size();)
        ends.push_back(at += GT::Utf8CharacterLength(text, at));
    // Widths grow with the length of the start, so the cut is found by halving; long texts
    // cost a few measurements, not one per character.
    size_t fits = 0, tooLong = ends.size() + 1;   // counts of whole characters
    // Invariant: `fits` characters plus "..." are narrower than the room, while `tooLong`
    // characters are not. Since middle stays below tooLong, it never passes the character count.
    // With 10 characters the search measures about four prefixes, starting at 5.
    while (tooLong - fits > 1)
    {
        const size_t middle = fits + (tooLong - fits) / 2;
        // The comparison is strict, so a prefix plus "..." exactly as wide as the room counts as
        // too long.
        if (dc.GetTextExtent(text.substr(0, ends[middle - 1])).cx + m_ellipsisWidth < room)
            fits = middle;
        else
            tooLong = middle;
    }
    *truncated = true;
    // When no character fits, the result is "..." alone.
    return text.substr(0, fits ? ends[fits - 1] : 0) + "...";
}

void CTextWriter::Draw(const UL::CDrawInfo& info, const CRect& rect, const std::string& text)
{
    if (m_bitmapFont)
    {
        DrawBitmapText(info, rect, text);
        return;
    }
    CDC* dc = info.m_dc;
    // Without a device context or a font, nothing is drawn.
    if (!dc || m_font.IsNull())
        return;
    // RestoreDC at the end undoes the font, colours, modes, clip region and alignment changed
    // below; a failed save draws nothing.
    const int saved = dc->SaveDC();
    if (saved <= 0)
        return;
    dc->SelectObject(&m_font);
    dc->SetTextColor(VeyColorFromTriple(m_settings.fontColor));
    dc->SetBkColor(VeyColorFromTriple(m_settings.backgroundColor));
    const bool opaque = m_settings.backgroundMode == CVeyFontSettings::OPAQUE_BACKGROUND;
    dc->SetBkMode(opaque ? OPAQUE : TRANSPARENT);
    // Clipping keeps the text and the fill inside the rectangle.
    dc->IntersectClipRect(rect);
    if (opaque)
        dc->FillSolidRect(rect, VeyColorFromTriple(m_settings.backgroundColor));
    // The rectangle is filled already; the text itself needs no second background.
    dc->SetBkMode(TRANSPARENT);

    const int32_t h = m_settings.horizontalAlignment;
    const int32_t v = m_settings.verticalAlignment;
    bool truncated = false;
    if (!m_settings.vertical)
    {
        const std::string shown = Truncated(*dc, text, rect.Width(), &truncated);
        UINT format = DT_SINGLELINE | DT_NOPREFIX;
        // A cut text is always left-aligned, so its kept start sits at the left edge.
        if (!truncated)
            format |= h == CVeyFontSettings::RIGHT ? DT_RIGHT : h == CVeyFontSettings::CENTER ? DT_CENTER : DT_LEFT;
        // MIDDLE, and any other value, centres the line vertically.
        format |= v == CVeyFontSettings::TOP ? DT_TOP : v == CVeyFontSettings::BOTTOM ? DT_BOTTOM : DT_VCENTER;
        RECT box = rect;
        dc->DrawText(shown, &box, format);
    }
    else
    {
        // The text runs upward: along the rectangle's height, its top facing left.
        const std::string shown = Truncated(*dc, text, rect.Height(), &truncated);
        TEXTMETRIC metrics{};
        // tmHeight is the line's thickness across the rectangle, and it is used to centre the line
        // horizontally.
        dc->GetTextMetrics(&metrics);
        int32_t x = rect.left;
        UINT align = TA_TOP;
        if (h == CVeyFontSettings::CENTER)
            x = rect.left + (rect.Width() - metrics.tmHeight) / 2;
        else if (h == CVeyFontSettings::RIGHT)
        {
            // TA_BOTTOM at the right edge puts the rotated text's bottom, which faces right,
            // against that edge.
            x = rect.right;
            align = TA_BOTTOM;
        }
        int32_t y = rect.top + rect.Height() / 2;
        UINT along = TA_CENTER;
        // The reference point lies along the height: TA_LEFT at the bottom makes the text start
        // there, TA_RIGHT at the top makes it end there, and TA_CENTER at mid-height centres it. A
        // cut text always starts at the bottom, as it starts at the left when level.
        if (truncated || v == CVeyFontSettings::BOTTOM)
        {
            y = rect.bottom;
            along = TA_LEFT;
        }
        else if (v == CVeyFontSettings::TOP)
        {
            y = rect.top;
            along = TA_RIGHT;
        }
        dc->SetTextAlign(align | along);
        dc->TextOut(x, y, shown);
    }
    dc->RestoreDC(saved);
}
