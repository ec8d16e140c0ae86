#include "midi/framework/CVeyMidiMessageValueLink.h"

#include "midi/framework/CVeyMidiPortLists.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyStruct.h"
#include "model/CVeyValue.h"

#include <algorithm>
#include <cstring>
#include <string>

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

// The two digits of the message byte at `index` into the text; the blank after them stays.
inline void WriteDigits(uint8_t* text, size_t index, uint8_t byte)
{
    std::memcpy(text + 3 * index, kHexTable[byte].data(), 2);
}

// Eight or four bytes read as one word, to be compared at once.
template <typename TWord>
inline TWord Load(const uint8_t* bytes)
{
    TWord word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}
inline uint64_t Word(const uint8_t* bytes) { return Load<uint64_t>(bytes); }
inline uint32_t HalfWord(const uint8_t* bytes) { return Load<uint32_t>(bytes); }

// The entries of `kCount` message bytes, written out as straight stores: each store of four bytes
// writes the next entry's first digit too, which that entry's own store puts right; the last
// entry's two digits go alone, as the entry after it is not written here.
template <size_t kCount>
__attribute__((always_inline)) inline void WriteEntries(uint8_t* text, const uint8_t* from)
{
#pragma GCC unroll 8
    for (size_t i = 0; i + 1 < kCount; ++i)
        std::memcpy(text + 3 * i, kHexTable[from[i]].data(), 4);
    std::memcpy(text + 3 * (kCount - 1), kHexTable[from[kCount - 1]].data(), 2);
}

// The entries of eight message bytes that differ from `shown`, four at a time: a turned knob's
// data byte and checksum lie in one half of a word.
__attribute__((always_inline)) inline void WriteChangedHalves(uint8_t* text, const uint8_t* from,
                                                             const uint8_t* shown)
{
    if (HalfWord(from) != HalfWord(shown))
        WriteEntries<4>(text, from);
    if (HalfWord(from + 4) != HalfWord(shown + 4))
        WriteEntries<4>(text + 12, from + 4);
}

// For a value whose text shows `shown`, a message as long and at least eight bytes: the entries of
// the message bytes that differ from it are written, and `shown` takes them. The value's bytes
// are asked for at the first difference only, as asking counts as a write. True when the text
// changed. Eight bytes are compared at a time, the last eight overlapping those before when the
// length is no multiple of eight (the bytes compared twice are equal by then); all eight entries
// are written when one of them differs, which is cheaper than finding which did.
bool ShowChangedWords(CVeyValue& value, const uint8_t* from, size_t count, uint8_t* shown)
{
    uint8_t* text = nullptr;
    for (size_t next = 0; next < count; next += 8)
    {
        const size_t at = std::min(next, count - 8);
        if (Word(from + at) == Word(shown + at))
            continue;
        std::memcpy(shown + at, from + at, 8);
        if (!text)
            text = value.GetBytesToWrite();
        WriteEntries<8>(text + 3 * at, from + at);
    }
    return text != nullptr;
}

// The same for eight to sixteen bytes (a single value's data set): the first eight and the last
// eight, both compared before either is written, with no loop, so that the flush's way keeps to
// few registers; only the entries of a differing word's differing halves are written.
__attribute__((always_inline)) inline bool ShowChangedFirstAndLastWords(CVeyValue& value, const uint8_t* from,
                                                                       size_t count, uint8_t* shown)
{
    const size_t last = count - 8;
    const bool firstDiffers = Word(from) != Word(shown);
    const bool lastDiffers = Word(from + last) != Word(shown + last);
    if (!firstDiffers && !lastDiffers)
        return false;
    uint8_t* const text = value.GetBytesToWrite();
    // The halves of the last word are compared after the first word has been taken: the bytes
    // both hold are then written already.
    if (firstDiffers)
    {
        WriteChangedHalves(text, from, shown);
        std::memcpy(shown, from, 8);
    }
    if (lastDiffers)
    {
        WriteChangedHalves(text + 3 * last, from + last, shown + last);
        std::memcpy(shown + last, from + last, 8);
    }
    return true;
}
}

CVeyMidiMessageValueLink::CVeyMidiMessageValueLink()
    : m_outputs(CVeyMidiOutputs::GetInstance()), m_manager(CVeyBufferManager::GetInstance())
{
}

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
    // Contains refuses a null output too.
    if (!value || !m_outputs.Contains(m_output))
        return;
    const ML::Bytes& message = m_output->GetLastMessage();
    const size_t count = message.size();
    // The way of a turned knob: the value's bytes as this link last wrote them, which nobody has
    // written into since (their leaf's count has not moved; the value's own parent, read without
    // the virtual call), and a message of eight to sixteen bytes as long as the one shown, which
    // fits as that one did. That way makes no call but at its end, and saves no registers.
    const uint8_t* bytes = value->GetBytes();
    const CVeyStruct* leaf = value->CVeyValue::GetParent();
    if (bytes != m_shown.bytes || !leaf || leaf->GetByteWrites() != m_shown.leafWrites ||
        count != m_shown.firstAndLastCount)
        return UpdateOtherwise(*value, message);
    if (!ShowChangedFirstAndLastWords(*value, message.data(), count, m_shown.message.data()))
        return;
    m_shown.leafWrites = leaf->GetByteWrites();
    m_manager.MarkChangedInLeaf(value, *leaf);
}

__attribute__((noinline)) void CVeyMidiMessageValueLink::UpdateOtherwise(CVeyValue& value, const ML::Bytes& message)
{
    const uint8_t* bytes = value.GetBytes();
    const CVeyStruct* leaf = value.CVeyValue::GetParent();
    const size_t count = message.size();
    if (bytes && bytes == m_shown.bytes && leaf && leaf->GetByteWrites() == m_shown.leafWrites &&
        count == m_shown.count && count > 16)
        return ShowChangedWordsAndMark(value, message);
    ShowAndMark(value, message);
}

// A longer message compares in a loop, which needs registers a value's data set need not save.
void CVeyMidiMessageValueLink::ShowChangedWordsAndMark(CVeyValue& value, const ML::Bytes& message)
{
    if (!ShowChangedWords(value, message.data(), message.size(), m_shown.message.data()))
        return;
    m_shown.leafWrites = value.CVeyValue::GetParent()->GetByteWrites();
    m_manager.MarkChanged(&value);
}

void CVeyMidiMessageValueLink::ShowAndMark(CVeyValue& value, const ML::Bytes& message)
{
    if (Show(value, message))
        m_manager.MarkChanged(&value);
}

bool CVeyMidiMessageValueLink::Show(CVeyValue& value, const ML::Bytes& message)
{
    if (message.empty() || message.size() > kMaxShownMessage)
        return false;
    const int32_t size = value.GetSize();
    if (size < 0 || static_cast<size_t>(size) < message.size() * 3 - 1)
        return false;
    const uint8_t* bytes = value.GetBytes();
    if (!bytes)
        return ShowAsText(value, message, static_cast<size_t>(size));
    CVeyStruct* leaf = value.CVeyValue::GetParent();
    const bool changed = leaf && bytes == m_shown.bytes && leaf->GetByteWrites() == m_shown.leafWrites
                             ? ShowOtherLength(value, message)
                             : ShowWhole(value, message, static_cast<size_t>(size));
    m_shown.bytes = leaf ? bytes : nullptr;
    m_shown.leafWrites = leaf ? leaf->GetByteWrites() : 0;
    m_shown.firstAndLastCount =
        m_shown.bytes && m_shown.count >= 8 && m_shown.count <= 16 ? m_shown.count : CShown::kNoCount;
    return changed;
}

bool CVeyMidiMessageValueLink::ShowAsText(CVeyValue& value, const ML::Bytes& message, size_t size)
{
    std::string text;
    ML::AppendHexBytes(text, message.data(), message.size());
    text.pop_back();
    text.resize(size, ' ');
    if (value.GetText() == text)
        return false;
    value.SetText(text);
    return true;
}

bool CVeyMidiMessageValueLink::ShowWhole(CVeyValue& value, const ML::Bytes& message, size_t size)
{
    // Nothing is allocated: the digits are made on the stack, compared with the value's bytes
    // and written only when they differ, and the blanks after them likewise.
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
    const uint8_t* bytes = value.GetBytes();
    uint8_t* written = nullptr;
    if (std::memcmp(bytes, text, digits) != 0)
    {
        written = value.GetBytesToWrite();
        std::memcpy(written, text, digits);
    }
    const size_t blanks = size - digits;
    if (m_blanks.size() < blanks)
        m_blanks.assign(blanks, ' ');
    if (std::memcmp(bytes + digits, m_blanks.data(), blanks) != 0)
    {
        if (!written)
            written = value.GetBytesToWrite();
        std::memset(written + digits, ' ', blanks);
    }
    std::copy(from, from + count, m_shown.message.begin());
    m_shown.count = count;
    return written != nullptr;
}

bool CVeyMidiMessageValueLink::ShowOtherLength(CVeyValue& value, const ML::Bytes& message)
{
    const uint8_t* from = message.data();
    const size_t count = message.size();
    uint8_t* shown = m_shown.message.data();
    const size_t shownCount = m_shown.count;
    const size_t common = std::min(count, shownCount);
    uint8_t* text = nullptr;   // asked for at the first change only, as asking counts as a write
    for (size_t i = 0; i < common; ++i)
    {
        if (from[i] == shown[i])
            continue;
        if (!text)
            text = value.GetBytesToWrite();
        WriteDigits(text, i, from[i]);
        shown[i] = from[i];
    }
    if (count == shownCount)
        return text != nullptr;
    if (!text)
        text = value.GetBytesToWrite();
    // A longer message writes its further entries over blanks, whose separators are blanks
    // already; a shorter one leaves blanks where the old one's last entries were.
    if (count > shownCount)
    {
        for (size_t i = shownCount; i < count; ++i)
            WriteDigits(text, i, from[i]);
        std::copy(from + shownCount, from + count, shown + shownCount);
    }
    else
    {
        std::memset(text + 3 * count - 1, ' ', 3 * (shownCount - count));
    }
    m_shown.count = count;
    return true;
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
