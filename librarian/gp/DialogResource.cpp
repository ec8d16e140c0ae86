/*
 * Turns a dialog description into the extended in-memory dialog template layout and registers the
 * result twice under one id: once as raw resource bytes and once as a platform template in dialog
 * units. CWriter appends little-endian 16- and 32-bit values, zero-terminated 16-bit strings,
 * class ordinals and four-byte padding to one growing byte vector. BuildDialogResource drives it
 * through the header fields first, then through one aligned record per item. RegisterDialog feeds
 * both registrations from the same SDialogResource.
 */
#include "librarian/gp/DialogResource.h"

#include "librarian/gp/DlgTempl.h"

namespace GP
{
namespace
{
class CWriter
{
public:
    // Low byte first: Word(0x1234) appends 0x34 and then 0x12.
    void Word(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void DWord(uint32_t v)
    {
        // The low half goes first, which keeps the whole 32-bit value little-endian.
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    // 8-bit text widened character by character.
    void String(const std::string& text)
    {
        // Each byte becomes one 16-bit unit, so "OK" takes six bytes with its terminator.
        for (unsigned char c : text)
            Word(c);
        Word(0);
    }
    void Ordinal(uint16_t v)
    {
        // The 0xFFFF marker tells a reader that a number follows in place of a string.
        Word(0xFFFF);
        Word(v);
    }
    void Align()
    {
        // Pads with zero bytes up to the next multiple of four; a 46-byte buffer gets two bytes
        // and becomes 48.
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    // Moves the bytes out, so the writer is empty afterwards.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

constexpr DWORD WS_TABSTOP = 0x00010000;
}

std::vector<uint8_t> BuildDialogResource(const SDialogResource& dialog)
{
    CWriter w;
    w.Word(1);        // version
    w.Word(0xFFFF);   // signature of the extended form
    w.DWord(0);       // help id
    w.DWord(0);       // extended style
    w.DWord(DS_SETFONT | WS_CAPTION | WS_SYSMENU | WS_POPUP);
    // Only the low 16 bits of the item count are stored; the same truncation applies to every
    // coordinate below.
    w.Word(static_cast<uint16_t>(dialog.items.size()));
    // x and y are both zero, leaving the placement of the dialog to whoever shows it.
    w.Word(0);
    w.Word(0);
    w.Word(static_cast<uint16_t>(dialog.cx));
    w.Word(static_cast<uint16_t>(dialog.cy));
    w.Word(0);   // no menu
    w.Word(0);   // the standard dialog class
    w.String(dialog.caption);
    w.Word(dialog.fontPoints);
    w.Word(400);   // weight
    w.Word(0);     // italic, character set
    w.String(dialog.fontFace);
    for (const SDialogResourceItem& item : dialog.items)
    {
        // Every item record has to start on a four-byte boundary, and the caption and face strings
        // before it can end anywhere.
        w.Align();
        w.DWord(0);   // help id
        w.DWord(0);   // extended style
        // Every item is a child window and a tab stop, whatever style the description asks for.
        w.DWord(item.style | WS_CHILD | WS_TABSTOP);
        w.Word(static_cast<uint16_t>(item.x));
        w.Word(static_cast<uint16_t>(item.y));
        w.Word(static_cast<uint16_t>(item.cx));
        w.Word(static_cast<uint16_t>(item.cy));
        w.DWord(item.id);
        // Each known kind is written as the predefined class ordinal for that control.
        switch (item.kind)
        {
        case EDialogControl::Button: w.Ordinal(0x80); break;
        case EDialogControl::Edit: w.Ordinal(0x81); break;
        case EDialogControl::Static: w.Ordinal(0x82); break;
        case EDialogControl::ComboBox: w.Ordinal(0x85); break;
        // Any other kind is named by its class string instead of an ordinal.
        default: w.String("msctls_control"); break;
        }
        w.String(item.text);
        w.Word(0);   // no creation data
    }
    return w.Take();
}

void RegisterDialog(UINT templateId, const SDialogResource& dialog)
{
    RegisterDialogResource(templateId, BuildDialogResource(dialog));
    CDialogTemplate platformTemplate;
    platformTemplate.caption = dialog.caption;
    platformTemplate.width = dialog.cx;
    platformTemplate.height = dialog.cy;
    for (const SDialogResourceItem& item : dialog.items)
    {
        // The item's width and height become the right and bottom edges: x 10 with cx 50 gives a
        // rectangle from 10 to 60.
        const RECT rect{item.x, item.y, item.x + item.cx, item.y + item.cy};
        platformTemplate.items.push_back(CDialogItemTemplate{item.kind, item.id, item.text, rect, item.style});
    }
    RegisterDialogTemplateInDialogUnits(templateId, platformTemplate);
}
}
