#include "midi/framework/CVeyMidiMessageValueLink.h"

#include "midi/framework/CVeyMidiPortLists.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyValue.h"

#include <array>
#include <cstring>
#include <string>

bool CVeyMidiMessageValueLink::Bind(CVeyMidiOut* output, const std::string& valueName)
{
    m_output = output;
    m_valueRef.SetName(valueName);
    return m_valueRef.Resolve();
}

void CVeyMidiMessageValueLink::Update()
{
    CVeyValue* value = m_valueRef.GetValue();
    // The ports may be gone already at shut-down while the model still flushes.
    if (!value || !m_output || !CVeyMidiOutputs::GetInstance().Contains(m_output))
        return;
    const ML::Bytes& message = m_output->GetLastMessage();
    if (message.empty() || message.size() > kMaxShownMessage)
        return;
    const size_t digits = message.size() * 3 - 1;
    const int32_t size = value->GetAddressRange().GetSize();
    if (size < 0 || static_cast<size_t>(size) < digits)
        return;
    bool changed = false;
    if (uint8_t* bytes = value->GetBytes())
    {
        changed = ShowInPlace(message, bytes, static_cast<size_t>(size));
    }
    else
    {
        std::string text;
        ML::AppendHexBytes(text, message.data(), message.size());
        text.pop_back();
        text.resize(static_cast<size_t>(size), ' ');
        changed = value->GetText() != text;
        if (changed)
            value->SetText(text);
    }
    if (changed)
        CVeyBufferManager::GetInstance().MarkChanged(value);
}

namespace
{
using CHexEntry = std::array<char, 4>;

// "XX " for every byte value, four bytes apiece, so that one store writes a byte's entry.
constexpr std::array<CHexEntry, 256> MakeHexTable()
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<CHexEntry, 256> table{};
    for (size_t value = 0; value < table.size(); ++value)
        table[value] = CHexEntry{kDigits[value >> 4], kDigits[value & 0x0F], ' ', ' '};
    return table;
}
constexpr std::array<CHexEntry, 256> kHexTable = MakeHexTable();
}

bool CVeyMidiMessageValueLink::ShowInPlace(const ML::Bytes& message, uint8_t* bytes, size_t size)
{
    // Every flush comes here, and the value is hundreds of bytes long: the digits are compared
    // with the value's bytes and written only when they differ, and the blanks after them only
    // compared, as they rarely change. Nothing is allocated.
    char text[kMaxShownMessage * 3 + 1];   // one more for the last entry's fourth byte
    // Read before the loop: a store through a char pointer could change the vector as far as the
    // compiler knows.
    const uint8_t* from = message.data();
    const size_t count = message.size();
    char* at = text;
    for (size_t i = 0; i < count; ++i)
    {
        std::memcpy(at, kHexTable[from[i]].data(), sizeof(CHexEntry));
        at += 3;
    }
    const size_t digits = count * 3 - 1;
    bool changed = false;
    if (std::memcmp(bytes, text, digits) != 0)
    {
        std::memcpy(bytes, text, digits);
        changed = true;
    }
    const size_t blanks = size - digits;
    if (m_blanks.size() < blanks)
        m_blanks.assign(blanks, ' ');
    if (std::memcmp(bytes + digits, m_blanks.data(), blanks) != 0)
    {
        std::memset(bytes + digits, ' ', blanks);
        changed = true;
    }
    return changed;
}

std::string CVeyMidiMessageValueLink::GetText() const
{
    const CVeyValue* value = m_valueRef.GetValue();
    if (!value)
        return std::string();
    std::string text = value->GetText();
    const size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}
