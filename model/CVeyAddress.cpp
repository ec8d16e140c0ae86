/*
 * Converts parameter addresses between their 7-bit wire bytes, hexadecimal text and an int32_t,
 * and supplies range intersection and helpers that split and match dotted member paths.
 */
#include "model/CVeyAddress.h"

#include "toolkit/gt/NumberText.h"

#include <algorithm>
#include <cstdio>

void CVeyAddress::SetFromBytes(const std::vector<uint8_t>& bytes)
{
    SetFromBytes(bytes.data(), bytes.size());
}

void CVeyAddress::SetFromBytes(const uint8_t* bytes, size_t count)
{
    uint32_t a = 0;   // unsigned: an over-long input wraps instead of overflowing
    for (size_t i = 0; i < count; ++i)
        a = a * 128u + bytes[i];
    m_value = static_cast<int32_t>(a);
}

std::vector<uint8_t> CVeyAddress::ToBytes(int addressSize) const
{
    // Room for the most bytes ToBytes writes, then shrunk to the count actually written.
    std::vector<uint8_t> bytes(4);
    bytes.resize(ToBytes(addressSize, bytes.data()));
    return bytes;
}

size_t CVeyAddress::ToBytes(int addressSize, uint8_t* bytes) const
{
    const int count = std::clamp(addressSize, 1, 4);
    const uint32_t a = static_cast<uint32_t>(m_value);
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((a >> (7 * (count - 1 - i))) & 0x7F);
    return static_cast<size_t>(count);
}

bool CVeyAddress::ParseBytes(const std::vector<uint8_t>& bytes, int32_t& value)
{
    if (bytes.size() > 4)
        return false;
    CVeyAddress address;
    address.SetFromBytes(bytes);
    // Values of 28 bits or more are refused, such as 80 00 00 00, which reads as 10000000h.
    if (address.Get() < 0 || address.Get() >= kVeyAddressLimit)
        return false;
    value = address.Get();
    return true;
}

bool CVeyAddress::ParseText(std::string_view text, int32_t& value)
{
    uint32_t a = 0;   // as SetFromBytes: bytes not masked
    size_t count = 0;
    // Empty or all-blank text reads as 0 and succeeds.
    for (size_t i = 0; i < text.size();)
    {
        if (text[i] == ' ')
        {
            ++i;
            continue;
        }
        const uint8_t high = GT::HexDigitValue(text[i++]);
        if (high == 255)
            return false;
        uint32_t byte = high;
        // A byte is one or two digits, and only the space character separates bytes; a third digit
        // in a row fails at the next check.
        if (i < text.size() && text[i] != ' ')
        {
            const uint8_t low = GT::HexDigitValue(text[i++]);
            if (low == 255 || (i < text.size() && text[i] != ' '))
                return false;
            byte = byte * 16u + low;
        }
        if (++count > 4)
            return false;
        a = a * 128u + byte;
    }
    const auto parsed = static_cast<int32_t>(a);
    if (parsed < 0 || parsed >= kVeyAddressLimit)
        return false;
    value = parsed;
    return true;
}

bool CVeyAddressRange::Intersect(const CVeyAddressRange& a, const CVeyAddressRange& b)
{
    begin = std::max(a.begin, b.begin);
    end = std::min(a.end, b.end);
    // Example: [10h, 20h) and [18h, 30h) give [18h, 20h); ranges that only touch give begin == end
    // and false.
    return begin < end;
}

std::string MakeArrayElementName(const std::string& name, int index)
{
    return name + "[" + std::to_string(index) + "]";
}

bool MatchPathPrefix(std::string_view path, std::string_view name, std::string_view& rest)
{
    // A path shorter than the name compares unequal, so it never matches.
    if (path.compare(0, name.size(), name) != 0)
        return false;
    if (path.size() == name.size())
    {
        rest = std::string_view();
        return true;
    }
    // Rejects a longer component such as "fmx" and a trailing dot such as "fm.".
    if (path[name.size()] != '.' || path.size() == name.size() + 1)
        return false;
    rest = path.substr(name.size() + 1);
    return true;
}

bool MatchPathPrefix(const std::string& path, const std::string& name, std::string& rest)
{
    std::string_view restOfPath;
    if (!MatchPathPrefix(std::string_view(path), std::string_view(name), restOfPath))
        return false;
    rest.assign(restOfPath);
    return true;
}

std::string GetPathComponents(const std::string& path, int first, int count)
{
    if (first < 0 || count == 0 || count < -1)
        return {};
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        const size_t dot = path.find('.', start);
        // Empty components are kept: "a..b" splits into three, and an empty path into one empty
        // component.
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    const size_t from = static_cast<size_t>(first);
    if (from >= parts.size())
        return {};
    // Example: "a.b.c.d" with first 1 and count 2 joins parts 1 and 2 into "b.c"; count -1 gives
    // "b.c.d".
    const size_t to = count == -1 ? parts.size() : from + static_cast<size_t>(count);
    if (to > parts.size())
        return {};
    std::string result;
    for (size_t i = from; i < to; ++i)
    {
        if (i > from)
            result += '.';
        result += parts[i];
    }
    return result;
}
