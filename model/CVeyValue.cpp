#include "model/CVeyValue.h"

#include "model/CVeyBufferManager.h"
#include "model/CVeyModelMemory.h"
#include "model/CVeyStruct.h"
#include "model/IVeyModelLinks.h"
#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/TextOut.h"
#include "toolkit/gt/TraceTextOut.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Tens of thousands of values live by value in their leaves: leaf, first byte and definition
// beside the virtual table, nothing more.
static_assert(sizeof(CVeyValue) <= 4 * sizeof(void*), "a value must stay a small record");

namespace
{
// Bits per byte and sign bit (0: none) of the number encodings, by code.
struct CNumberLayout
{
    int bytes;
    int bitsPerByte;
    uint32_t signBit;
};
const CNumberLayout kLayouts[] = {
    {1, 7, 64}, {2, 7, 8192}, {3, 7, 1048576}, {5, 7, 0}, {2, 4, 128}, {3, 4, 2048}, {4, 4, 32768},
};

// One encoding's bytes, most significant group first, with the groups' shifts known to the
// compiler: the model's defaults and every turned knob go through here.
template <int kBytes, int kBitsPerByte>
void EncodeGroups(int32_t number, uint8_t* bytes)
{
    static_assert(kBitsPerByte * (kBytes - 1) < 32, "every shift stays inside the number");
    constexpr uint32_t kMask = (1u << kBitsPerByte) - 1;
    // Shifts keep the sign, so a negative number gives its two's-complement bytes.
    for (int i = 0; i < kBytes; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(number >> (kBitsPerByte * (kBytes - 1 - i))) & kMask);
}

// Stores `number` in the bytes of a number encoding; false, with nothing stored, for the others.
inline bool EncodeAs(int32_t encoding, int32_t number, uint8_t* bytes)
{
    switch (encoding)
    {
    case CVeyValueDefinition::kInt1x7: EncodeGroups<1, 7>(number, bytes); return true;
    case CVeyValueDefinition::kInt2x7: EncodeGroups<2, 7>(number, bytes); return true;
    case CVeyValueDefinition::kInt3x7: EncodeGroups<3, 7>(number, bytes); return true;
    case CVeyValueDefinition::kInt5x7: EncodeGroups<5, 7>(number, bytes); return true;
    case CVeyValueDefinition::kInt2x4: EncodeGroups<2, 4>(number, bytes); return true;
    case CVeyValueDefinition::kInt3x4: EncodeGroups<3, 4>(number, bytes); return true;
    case CVeyValueDefinition::kInt4x4: EncodeGroups<4, 4>(number, bytes); return true;
    default: return false;
    }
}

int32_t Wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}

// ---- CVeyValueDefinition ----

bool CVeyValueDefinition::operator<(const CVeyValueDefinition& other) const
{
    return std::tie(name, range.begin, range.end, encoding, min, max, defaultNumber, defaultText, numberTable)
         < std::tie(other.name, other.range.begin, other.range.end, other.encoding, other.min, other.max,
                    other.defaultNumber, other.defaultText, other.numberTable);
}

bool CVeyValueDefinition::operator==(const CVeyValueDefinition& other) const
{
    return range.begin == other.range.begin && range.end == other.range.end && encoding == other.encoding &&
           min == other.min && max == other.max && defaultNumber == other.defaultNumber &&
           numberTable == other.numberTable && name == other.name && defaultText == other.defaultText;
}

size_t CVeyValueDefinition::CHash::operator()(const CVeyValueDefinition& definition) const
{
    size_t hash = std::hash<std::string>()(definition.name);
    for (const int32_t field : {definition.range.begin, definition.range.end, definition.encoding, definition.min,
                                definition.max, definition.defaultNumber})
        hash = hash * 31 + std::hash<int32_t>()(field);
    hash = hash * 31 + std::hash<std::string>()(definition.defaultText);
    return hash * 31 + std::hash<const IVeyNumberTable*>()(definition.numberTable);
}

int32_t CVeyValueDefinition::GetEncodingCode(const std::string& typeName)
{
    const std::string_view name = typeName;
    if (name.empty())
        return kInt1x7;
    // "int" <bytes> "x" <bits per byte>, told apart by its two digits: most values name one.
    if (name.size() == 6 && name.substr(0, 3) == "int" && name[4] == 'x')
    {
        switch (name[3] * 256 + name[5])
        {
        case '1' * 256 + '7': return kInt1x7;
        case '2' * 256 + '7': return kInt2x7;
        case '3' * 256 + '7': return kInt3x7;
        case '5' * 256 + '7': return kInt5x7;
        case '2' * 256 + '4': return kInt2x4;
        case '3' * 256 + '4': return kInt3x4;
        case '4' * 256 + '4': return kInt4x4;
        default: return kUnknown;
        }
    }
    return name == "string" ? kString : kUnknown;
}

int32_t CVeyValueDefinition::GetEncodingSize(int32_t encoding)
{
    return encoding >= kInt1x7 && encoding <= kInt4x4 ? kLayouts[encoding].bytes : 0;
}

int32_t CVeyValueDefinition::GetEncodingCenter(int32_t encoding)
{
    switch (encoding)
    {
    case kInt1x7: return 64;
    case kInt2x4: return 128;
    case kInt3x4: return 2048;
    case kInt4x4: return 32768;
    default: return 0;
    }
}

namespace
{
// One number as scanf's %li reads it (strtol with base 0: a leading 0 makes it octal, too large
// a number stops at the limit) from a text without white space or "0x"; false when there is none.
// strtol's locale handling costs more than the rest of a value's declaration.
// Reads the digits of `base` from `at` on into `magnitude`, stopping at the limit when they
// exceed it; true when they did.
template <unsigned long base>
bool ReadDigits(const char*& at, unsigned long limit, unsigned long& magnitude)
{
    const unsigned long cutoff = limit / base;
    const unsigned long lastDigit = limit % base;
    bool overflow = false;
    for (; *at >= '0' && static_cast<unsigned long>(*at - '0') < base; ++at)
    {
        const unsigned long digit = static_cast<unsigned long>(*at - '0');
        if (magnitude > cutoff || (magnitude == cutoff && digit > lastDigit))
            overflow = true;
        else
            magnitude = magnitude * base + digit;
    }
    return overflow;
}

bool ReadLong(const char*& at, long& value)
{
    const char* next = at;
    const bool negative = *next == '-';
    if (*next == '-' || *next == '+')
        ++next;
    if (*next < '0' || *next > '9')
        return false;
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    unsigned long magnitude = 0;
    const bool overflow =
        *next == '0' ? ReadDigits<8>(next, limit, magnitude) : ReadDigits<10>(next, limit, magnitude);
    if (overflow)
        value = negative ? LONG_MIN : LONG_MAX;
    else
        value = !negative ? static_cast<long>(magnitude) : magnitude == 0 ? 0 : -static_cast<long>(magnitude - 1) - 1;
    at = next;
    return true;
}

// True when `text` holds nothing but digits, signs, S and (when `commas`) commas.
bool IsPlainNumberText(const std::string& text, bool commas)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'S' || (commas && c == ',')))
            return false;
    return true;
}
}

bool CVeyValueDefinition::ParseNumber(int32_t encoding, const std::string& text, int32_t& number)
{
    long n = 0;
    // Digits, signs and S only, as every script writes a number: read without scanf, the same way
    // ("n" or "nS", anything after the S ignored).
    if (IsPlainNumberText(text, false))
    {
        const char* at = text.c_str();
        if (!ReadLong(at, n) || (*at != 0 && *at != 'S'))
            return false;
        number = *at == 'S' ? Wrap(static_cast<int64_t>(Wrap(n)) + GetEncodingCenter(encoding)) : Wrap(n);
        return true;
    }
    char c = 0;
    const int read = std::sscanf(text.c_str(), "%li%c", &n, &c);
    if (read == 1)
    {
        number = Wrap(n);
        return true;
    }
    if (read == 2 && c == 'S')
    {
        number = Wrap(static_cast<int64_t>(Wrap(n)) + GetEncodingCenter(encoding));
        return true;
    }
    return false;
}

namespace
{

// ParseRange for a text of digits, signs, commas and S only (no white space), as every script
// writes it: the same forms as there ("min,max", "minS,max", each max with an optional S after
// which anything is ignored), read in one pass without scanf, which costs more than the rest of a
// value's declaration.
bool ParsePlainRange(const char* at, int64_t center, int32_t& minOut, int32_t& maxOut)
{
    long a = 0, b = 0;
    if (!ReadLong(at, a))
        return false;
    const bool minCentered = *at == 'S';
    if (minCentered)
        ++at;
    if (*at != ',' || !ReadLong(++at, b) || (*at != 0 && *at != 'S'))
        return false;
    minOut = Wrap(static_cast<int64_t>(Wrap(a)) + (minCentered ? center : 0));
    maxOut = Wrap(static_cast<int64_t>(Wrap(b)) + (*at == 'S' ? center : 0));
    return true;
}
}

bool CVeyValueDefinition::ParseRange(int32_t encoding, const std::string& text, int32_t& minOut, int32_t& maxOut)
{
    const int64_t center = GetEncodingCenter(encoding);
    if (IsPlainNumberText(text, true))
        return ParsePlainRange(text.c_str(), center, minOut, maxOut);
    long a = 0, b = 0;
    char c = 0, d = 0;
    int read = std::sscanf(text.c_str(), "%li,%li%c", &a, &b, &c);
    if (read == 2 || (read == 3 && c == 'S'))
    {
        minOut = Wrap(a);
        maxOut = Wrap(static_cast<int64_t>(Wrap(b)) + (read == 3 ? center : 0));
        return true;
    }
    c = 0;
    read = std::sscanf(text.c_str(), "%li%c,%li%c", &a, &c, &b, &d);
    if (read >= 3 && c == 'S' && (read == 3 || d == 'S'))
    {
        minOut = Wrap(static_cast<int64_t>(Wrap(a)) + center);
        maxOut = Wrap(static_cast<int64_t>(Wrap(b)) + (read == 4 ? center : 0));
        return true;
    }
    return false;
}

int32_t CVeyValueDefinition::GetValueCount() const
{
    if (numberTable)
        return numberTable->GetNumberCount();
    const int64_t count = static_cast<int64_t>(max) - min + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
}

int32_t CVeyValueDefinition::IndexToValue(int32_t index) const
{
    if (numberTable)
    {
        // Received data and defaults need not be table entries, so callers may pass the count;
        // the index is kept inside the table rather than read past it.
        const int32_t count = numberTable->GetNumberCount();
        if (count <= 0)
            return min;
        return numberTable->GetNumberAt(std::clamp(index, 0, count - 1));
    }
    return Wrap(static_cast<int64_t>(min) + index);
}

int32_t CVeyValueDefinition::ValueToIndex(int32_t number) const
{
    if (numberTable)
    {
        const int32_t count = numberTable->GetNumberCount();
        for (int32_t i = 0; i < count; ++i)
            if (numberTable->GetNumberAt(i) == number)
                return i;
        return std::max(count, 0);
    }
    return Wrap(static_cast<int64_t>(number) - min);
}

// ---- CVeyValue ----

const CVeyValueDefinition CVeyValue::s_noDefinition{};

bool CVeyValue::Attach(CVeyStruct* leaf)
{
    CVeyLeafBytes* data = leaf ? leaf->GetData() : nullptr;
    if (!data)
    {
        m_parent = leaf;
        return RefuseAttach();
    }
    const int32_t leafSize = leaf->GetAddressRange().GetSize();
    return AttachToBytes(leaf, data->data(), std::min<size_t>(data->size(), static_cast<size_t>(std::max(leafSize, 0))));
}

bool CVeyValue::RefuseAttach()
{
    m_bytes = nullptr;
    GetTraceTextOut().Printf("Value address range exceeds parent struct's one. : %s\n", GetPathName().c_str());
    return false;
}

bool CVeyValue::SameDefinitions(const CVeyLeafValues& a, const CVeyLeafValues& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_definition != b[i].m_definition)
            return false;
    return true;
}

// ---- CVeyLeafValues ----

CVeyLeafValues& CVeyLeafValues::operator=(const CVeyLeafValues& other)
{
    if (this == &other)
        return *this;
    Release();
    reserve(other.m_size);
    for (const CVeyValue& value : other)
        new (m_values + m_size++) CVeyValue(value);
    return *this;
}

#if defined(__x86_64__)
namespace
{
// The records of a copied leaf, each pointed at the copy's leaf and moved by `shift` into the
// copy's bytes: a copied bank is hundreds of thousands of records, and the stores of each wait on
// memory. Each record is written in one 32-byte store where the processor has them, in two
// 16-byte halves ({table, leaf} and {bytes, definition}) where it has not, never field by field.
__attribute__((target("avx2"))) void CopyRecordsWhole(const CVeyValue* from, CVeyValue* to, size_t count,
                                                       long long leaf, long long shift)
{
    const __m256i leafAt = _mm256_set_epi64x(0, 0, leaf, 0);
    const __m256i shiftAt = _mm256_set_epi64x(0, shift, 0, 0);
    const char* in = reinterpret_cast<const char*>(from);
    char* out = reinterpret_cast<char*>(to);
    constexpr ptrdiff_t kPair = 2 * sizeof(CVeyValue);
    const char* const end = in + count * sizeof(CVeyValue);
    // Two records a turn while two are left: the loop's own count and jump are a third of the
    // work otherwise. The leaf's two 32-bit halves replace the old leaf's.
    for (; end - in >= kPair; in += kPair, out += kPair)
    {
        const __m256i first = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), shiftAt);
        const __m256i second = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)), shiftAt);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blend_epi32(first, leafAt, 0x0C));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_blend_epi32(second, leafAt, 0x0C));
    }
    if (in != end)
    {
        const __m256i record = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), shiftAt);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blend_epi32(record, leafAt, 0x0C));
    }
}

void CopyRecordsInHalves(const CVeyValue* from, CVeyValue* to, size_t count, long long leaf, long long shift)
{
    const __m128i leafPair = _mm_set_epi64x(0, leaf);
    const __m128i shiftPair = _mm_set_epi64x(0, shift);
    const char* in = reinterpret_cast<const char*>(from);
    char* out = reinterpret_cast<char*>(to);
    for (const char* const end = in + count * sizeof(CVeyValue); in != end; in += sizeof(CVeyValue), out += sizeof(CVeyValue))
    {
        const __m128i tableAndLeaf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i bytesAndDefinition = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(tableAndLeaf, leafPair));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_add_epi64(bytesAndDefinition, shiftPair));
    }
}
}
#endif

void CVeyLeafValues::AssignForCopiedLeaf(const CVeyLeafValues& other, CVeyStruct* leaf, const uint8_t* otherData,
                                         uint8_t* data)
{
    Release();
    reserve(other.m_size);
#if defined(__x86_64__)
    static_assert(sizeof(CVeyValue) == 32, "the virtual table, leaf, bytes and definition, eight bytes each");
    const auto shift = static_cast<long long>(reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(otherData));
    const auto newLeaf = static_cast<long long>(reinterpret_cast<uintptr_t>(leaf));
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        CopyRecordsWhole(other.m_values, m_values, other.m_size, newLeaf, shift);
    else
        CopyRecordsInHalves(other.m_values, m_values, other.m_size, newLeaf, shift);
#else
    CVeyValue* to = m_values;
    for (const CVeyValue *from = other.m_values, *end = from + other.m_size; from != end; ++from, ++to)
        new (to) CVeyValue(*from, leaf, otherData, data);
#endif
    m_size = other.m_size;
}

bool CVeyLeafValues::BindWithDefaults(CVeyStruct* leaf, uint8_t* data, size_t size)
{
    for (CVeyValue *value = m_values, *end = value + m_size; value != end; ++value)
    {
        const CVeyValueDefinition& definition = *value->m_definition;
        const CVeyAddressRange& range = definition.range;
        if (range.begin < 0 || range.end < range.begin || size < static_cast<size_t>(range.end))
        {
            // The values bound so far would point into bytes the caller gives up.
            for (CVeyValue* bound = m_values; bound != value; ++bound)
            {
                bound->m_parent = nullptr;
                bound->m_bytes = nullptr;
            }
            return false;
        }
        value->m_parent = leaf;
        value->m_bytes = data + range.begin;
        // What RevertPlainToDefault stores, kind by kind; an array stores nothing.
        if (!EncodeAs(definition.encoding, definition.defaultNumber, value->m_bytes) &&
            definition.encoding == CVeyValueDefinition::kString)
            value->StoreClippedText(definition.defaultText);
    }
    return true;
}

void CVeyLeafValues::reserve(size_t count)
{
    if (count <= m_capacity)
        return;
    auto* grown = static_cast<CVeyValue*>(VeyModelMemory::Allocate(count * sizeof(CVeyValue)));
    for (size_t i = 0; i < m_size; ++i)
    {
        new (grown + i) CVeyValue(m_values[i]);
        m_values[i].~CVeyValue();
    }
    VeyModelMemory::Free(m_values);
    m_values = grown;
    m_capacity = count;
}

void CVeyLeafValues::Release()
{
    for (size_t i = 0; i < m_size; ++i)
        m_values[i].~CVeyValue();
    VeyModelMemory::Free(m_values);
    m_values = nullptr;
    m_size = 0;
    m_capacity = 0;
}

int CVeyValue::GetKind() const
{
    if (m_definition->encoding == CVeyValueDefinition::kString)
        return kText;
    if (m_definition->encoding == CVeyValueDefinition::kArray)
        return kArray;
    return kNumber;
}

void CVeyValue::EncodeNumber(int32_t number, uint8_t* bytes) const
{
    if (!bytes)
        return;
    EncodeAs(m_definition->encoding, number, bytes);
}

int32_t CVeyValue::DecodeNumber(const uint8_t* bytes) const
{
    const int32_t encoding = m_definition->encoding;
    if (encoding < CVeyValueDefinition::kInt1x7 || encoding > CVeyValueDefinition::kInt4x4 || !bytes)
        return 0;
    const CNumberLayout& layout = kLayouts[encoding];
    uint32_t composed = 0;   // bits above 32 (int5x7) fall away
    for (int i = 0; i < layout.bytes; ++i)
        composed = (composed << layout.bitsPerByte) | bytes[i];
    if (m_definition->min < 0 && layout.signBit != 0 && (composed & layout.signBit))
        composed -= 2 * layout.signBit;
    return static_cast<int32_t>(composed);
}

void CVeyValue::SetNumber(int32_t number)
{
    NoteByteWrite();
    // Most values are one byte of seven bits, stored here without the general encoder.
    if (m_definition->encoding == CVeyValueDefinition::kInt1x7 && m_bytes)
    {
        m_bytes[0] = static_cast<uint8_t>(static_cast<uint32_t>(number) & 0x7F);
        return;
    }
    EncodeNumber(number, m_bytes);
}

void CVeyValue::SetNumberClipped(int32_t number)
{
    const int32_t lo = std::min(m_definition->min, m_definition->max);
    const int32_t hi = std::max(m_definition->min, m_definition->max);
    SetNumber(std::clamp(number, lo, hi));
}

int32_t CVeyValue::GetNumber() const
{
    return DecodeNumber(m_bytes);
}

void CVeyValue::SetIndex(int32_t index)
{
    SetNumber(m_definition->IndexToValue(index));
}

void CVeyValue::SetIndexClipped(int32_t index)
{
    SetNumberClipped(m_definition->IndexToValue(index));
}

int32_t CVeyValue::GetIndex() const
{
    return m_definition->ValueToIndex(GetNumber());
}

void CVeyValue::SetText(const std::string& text)
{
    if (!m_bytes)
        return;
    NoteByteWrite();
    const size_t count = std::min(text.size(), static_cast<size_t>(std::max(GetSize(), 0)));
    // One block copy: a text value may be hundreds of bytes (the last MIDI message shown).
    std::memcpy(m_bytes, text.data(), count);
}

void CVeyValue::SetTextClipped(const std::string& text)
{
    if (!m_bytes)
        return;
    NoteByteWrite();
    StoreClippedText(text);
}

void CVeyValue::StoreClippedText(const std::string& text)
{
    // The value's bytes are filled in place: the text cut to them, the rest padded with the
    // lowest character, every character held to the range.
    const size_t size = static_cast<size_t>(std::max(GetSize(), 0));
    const int32_t lo = std::min(m_definition->min, m_definition->max);
    const int32_t hi = std::max(m_definition->min, m_definition->max);
    const size_t given = std::min(text.size(), size);
    for (size_t i = 0; i < given; ++i)
        m_bytes[i] = static_cast<uint8_t>(std::clamp<int32_t>(static_cast<unsigned char>(text[i]), lo, hi));
    if (given < size)
    {
        const uint8_t pad = static_cast<uint8_t>(
            std::clamp<int32_t>(static_cast<unsigned char>(static_cast<char>(m_definition->min)), lo, hi));
        std::memset(m_bytes + given, pad, size - given);
    }
}

std::string CVeyValue::GetText() const
{
    if (!m_bytes)
        return {};
    return std::string(reinterpret_cast<const char*>(m_bytes), static_cast<size_t>(std::max(GetSize(), 0)));
}

void CVeyValue::SetArray(const std::vector<int32_t>&)
{
}

std::vector<int32_t> CVeyValue::GetArray() const
{
    return {};
}

inline bool CVeyValue::TransmitThrough(CVeyRootStruct* root, uint32_t leafBegin) const
{
    IVeyTransmitter* out = root ? root->GetMidiOut() : nullptr;
    if (!out)
        return false;
    const uint32_t begin = leafBegin + static_cast<uint32_t>(m_definition->range.begin);
    return out->SendDt1WithinLimit(static_cast<int32_t>(begin), m_bytes, static_cast<size_t>(GetSize()));
}

bool CVeyValue::Transmit()
{
    // A value with bytes has them from the leaf it was attached to: its own parent and range are
    // read here without the virtual calls, as every change sends.
    if (!m_bytes || !m_parent)
        return false;
    CVeyRootStruct* root = nullptr;
    uint32_t begin = 0;
    if (!m_parent->GetCurrentRootAndBegin(root, begin))
        return TransmitAfterTreeChange();
    return TransmitThrough(root, begin);
}

// Out of the usual send's way, which then keeps everything in the registers it was called with.
__attribute__((noinline)) bool CVeyValue::TransmitAfterTreeChange()
{
    uint32_t begin = 0;
    CVeyRootStruct* root = m_parent->GetCachedRootAndBegin(begin);
    return TransmitThrough(root, begin);
}

void CVeyValue::RevertToDefault()
{
    switch (GetKind())
    {
    case kNumber: SetNumber(m_definition->defaultNumber); break;
    case kText: SetTextClipped(m_definition->defaultText); break;
    default: SetArray({m_definition->defaultNumber}); break;
    }
}

void CVeyValue::RevertPlainToDefault()
{
    switch (CVeyValue::GetKind())
    {
    case kNumber: CVeyValue::SetNumber(m_definition->defaultNumber); break;
    case kText: CVeyValue::SetTextClipped(m_definition->defaultText); break;
    default: CVeyValue::SetArray({m_definition->defaultNumber}); break;
    }
}

void CVeyValue::DumpContents(GT::ATextOut& out) const
{
    out.Indent(4);
    DumpAddress(out);
    out.Printf("type=%d, range=%ld %ld, ", static_cast<int>(m_definition->encoding), static_cast<long>(m_definition->min),
               static_cast<long>(m_definition->max));
    if (GetKind() == kText)
        out.Printf("default=%s, value=%s\n", m_definition->defaultText.c_str(), GetText().c_str());
    else
        out.Printf("default=%ld, value=%ld\n", static_cast<long>(m_definition->defaultNumber), static_cast<long>(GetNumber()));
    out.Indent(-4);
}

void CVeyValue::DumpAbsoluteNames(GT::ATextOut& out) const
{
    out.Indent(4);
    DumpPath(out);
    out.Indent(-4);
}

// ---- declaration from the script ----

namespace
{
// The attributes a value declaration takes; the others are left for the caller to report.
bool IsValueAttribute(std::string_view key)
{
    return key == "name" || key == "address" || key == "size" || key == "range" || key == "default" ||
           key == "numberTableRef";
}
}

bool CVeyValue::LoadDefinition(const std::string& typeName, CVeyElementDefinition::CAttributes& attributes,
                               int32_t defaultAddress)
{
    size_t unknown = 0;
    if (!LoadDefinition(typeName, static_cast<const CVeyElementDefinition::CAttributes&>(attributes), defaultAddress,
                        unknown))
        return false;
    attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                    [](const CVeyElementDefinition::CAttribute& a) { return IsValueAttribute(a.first); }),
                     attributes.end());
    return true;
}

CVeyElementDefinition::CAttributes CVeyValue::GetUnknownAttributes(const CVeyElementDefinition::CAttributes& attributes)
{
    CVeyElementDefinition::CAttributes unknown;
    for (const auto& attribute : attributes)
        if (!IsValueAttribute(attribute.first))
            unknown.push_back(attribute);
    return unknown;
}

bool CVeyValue::LoadDefinition(const std::string& typeName, const CVeyElementDefinition::CAttributes& attributes,
                               int32_t defaultAddress, size_t& unknown)
{
    CVeyValueDefinition definition;
    // The last name wins; the messages below name the value by it.
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
        if (std::string_view(it->first) == "name")
        {
            definition.name = it->second;
            break;
        }
    const char* const name = definition.name.c_str();
    definition.encoding = CVeyValueDefinition::GetEncodingCode(typeName);
    if (definition.encoding == CVeyValueDefinition::kUnknown)
    {
        GetTraceTextOut().Printf("Value type is unknown. : %s : %s\n", name, typeName.c_str());
        return false;
    }
    const bool isString = definition.encoding == CVeyValueDefinition::kString;
    int32_t begin = defaultAddress;
    int32_t size = CVeyValueDefinition::GetEncodingSize(definition.encoding);
    definition.min = isString ? 32 : 0;
    definition.max = 127;

    unknown = 0;
    for (const CVeyElementDefinition::CAttribute& attribute : attributes)
    {
        // Compared as views: the lengths first, without a call per name.
        const std::string_view key = attribute.first;
        const std::string& text = attribute.second;
        if (key == "name")
            continue;
        if (key == "address")
        {
            if (!CVeyAddress::ParseText(text, begin))
            {
                GetTraceTextOut().Printf("Value address is invalid. : %s : %s\n", name, text.c_str());
                return false;
            }
        }
        else if (key == "size")
        {
            if (!CVeyAddress::ParseText(text, size))
            {
                GetTraceTextOut().Printf("Value size is invalid. : %s : %s\n", name, text.c_str());
                return false;
            }
        }
        else if (key == "range")
        {
            if (!CVeyValueDefinition::ParseRange(definition.encoding, text, definition.min, definition.max))
            {
                GetTraceTextOut().Printf("Value range is invalid. : %s : %s\n", name, text.c_str());
                return false;
            }
        }
        else if (key == "default")
        {
            if (isString)
                definition.defaultText = text;
            else if (!CVeyValueDefinition::ParseNumber(definition.encoding, text, definition.defaultNumber))
            {
                GetTraceTextOut().Printf("Value default is invalid. : %s : %s\n", name, text.c_str());
                return false;
            }
        }
        else if (key == "numberTableRef")
        {
            const IVeyNumberTableProvider* tables = CVeyBufferManager::GetInstance().GetNumberTableProvider();
            definition.numberTable = tables ? tables->FindNumberTable(text) : nullptr;
            if (!definition.numberTable)
            {
                GetTraceTextOut().Printf("Unable to find number table. : %s : %s.\n", name, text.c_str());
                return false;
            }
        }
        else
            ++unknown;
    }

    // Values laid out one after another from defaults could run past what any struct can hold
    // (and past 32 bits); such a value can never fit, so it is refused here.
    if (static_cast<int64_t>(begin) + size > kVeyAddressLimit)
    {
        GetTraceTextOut().Printf("Value address is invalid. : %s : %08X\n", name, static_cast<unsigned>(begin));
        return false;
    }
    definition.range = CVeyAddressRange(begin, begin + size);
    if (isString)
    {
        if (definition.defaultText.size() > static_cast<size_t>(size))
        {
            GetTraceTextOut().Printf("Value default is too long. : %s : %s\n", name, definition.defaultText.c_str());
            return false;
        }
    }
    else
    {
        const int32_t required = CVeyValueDefinition::GetEncodingSize(definition.encoding);
        if (size != required)
        {
            GetTraceTextOut().Printf("Value size must be %02X. : %s : %02X\n", static_cast<unsigned>(required), name,
                                     static_cast<unsigned>(size));
            return false;
        }
        if (definition.defaultNumber < definition.min || definition.defaultNumber > definition.max)
        {
            GetTraceTextOut().Printf("Value default is out of range [%ld,%ld]. : %s : %ld\n",
                                     static_cast<long>(definition.min), static_cast<long>(definition.max), name,
                                     static_cast<long>(definition.defaultNumber));
            return false;
        }
    }
    m_definition = CVeyBufferManager::GetInstance().InternValueDefinition(definition);
    return true;
}
