/*
 * Stateless string helpers that each return a new string or fill an out parameter. Case folding
 * touches only ASCII letters, so bytes from 80h up pass through unchanged. All the comma-list
 * splitters share one trimming routine, and the escaped form unescapes items only after splitting.
 * The orderings and distances read texts as numbers through StringToDouble where they can, and
 * otherwise compare the lower-cased bytes.
 */
#include "toolkit/gt/Strings.h"

#include "toolkit/gt/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace GT
{
namespace
{
bool IsBlank(char c)
{
    // Only space, tab and newline count here, so Trim keeps a carriage return.
    return c == ' ' || c == '\t' || c == '\n';
}

// Control characters and space; bytes from 80h up are letters of the 8-bit code page.
bool IsListPadding(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// Appends to `items` without clearing it. Items left empty after trimming are dropped, so " a,
// ,b," adds just "a" and "b".
void AppendTrimmedItems(const char* begin, const char* end, std::vector<std::string>& items)
{
    const char* itemBegin = begin;
    while (true)
    {
        const char* itemEnd = itemBegin;
        while (itemEnd != end && *itemEnd != ',')
            ++itemEnd;
        const char* first = itemBegin;
        const char* last = itemEnd;
        while (first != last && IsListPadding(*first))
            ++first;
        while (last != first && IsListPadding(last[-1]))
            --last;
        if (first != last)
            items.emplace_back(first, last);
        if (itemEnd == end)
            break;
        // Steps past the comma. A trailing comma leads to one more pass over an empty item, which
        // adds nothing.
        itemBegin = itemEnd + 1;
    }
}

// Maps backslash-backslash to a backslash, backslash-c to a comma and backslash-s to a space, so
// "a\cb" becomes "a,b". Any other backslash, including a lone one at the end, is copied as it is.
std::string UnescapeListItem(const std::string& item)
{
    std::string out;
    out.reserve(item.size());
    for (size_t i = 0; i < item.size(); ++i)
    {
        const char c = item[i];
        if (c == '\\' && i + 1 < item.size())
        {
            const char next = item[i + 1];
            if (next == '\\' || next == 'c' || next == 's')
            {
                out += next == '\\' ? '\\' : next == 'c' ? ',' : ' ';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}

std::string Left(const std::string& text, int count)
{
    // substr clamps the count to the text length, so Left("ab", 5) gives "ab".
    return count <= 0 ? std::string() : text.substr(0, static_cast<size_t>(count));
}

std::string Right(const std::string& text, int count)
{
    if (count <= 0)
        return {};
    const size_t n = static_cast<size_t>(count);
    // Right("hello", 3) starts at index 5 - 3 = 2 and gives "llo".
    return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string Mid(const std::string& text, int position, int count)
{
    // A negative start is read as 0. substr stops at the end of the text, so Mid("abc", 1, 10)
    // gives "bc".
    if (position < 0)
        position = 0;
    if (count <= 0 || static_cast<size_t>(position) >= text.size())
        return {};
    return text.substr(static_cast<size_t>(position), static_cast<size_t>(count));
}

std::string MakeLower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

bool Trim(const std::string& text, std::string& out)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    // The return value tells whether anything is left after trimming.
    out.assign(text, first, last - first);
    return !out.empty();
}

std::string TrimCopy(const std::string& text)
{
    std::string out;
    Trim(text, out);
    return out;
}

bool ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement,
                std::string& out)
{
    // An empty pattern would match at every position without advancing, so the text is copied
    // unchanged and false is returned.
    if (find.empty())
    {
        out = text;
        return false;
    }
    std::string result;
    result.reserve(text.size());
    bool found = false;
    size_t copied = 0;
    // Each search resumes after the last match, so matches never overlap and inserted text is
    // never searched again. For example, "aaa" with "aa" replaced by "x" gives "xa".
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, copied))
    {
        found = true;
        result.append(text, copied, at - copied);
        result += replacement;
        copied = at + find.size();
    }
    result.append(text, copied, std::string::npos);
    out = std::move(result);
    return found;
}

std::string ConvertLineEnds(const std::string& text, const std::string& lineEnd)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // "\r\n", a lone "\r" and a lone "\n" each become one lineEnd, so "a\r\nb\rc" with "\n"
        // gives "a\nb\nc".
        if (c == '\r')
        {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += lineEnd;
        }
        else if (c == '\n')
        {
            out += lineEnd;
        }
        else
        {
            out += c;
        }
    }
    return out;
}

std::string ToCrLf(const std::string& text)
{
    return ConvertLineEnds(text, "\r\n");
}

std::string UnescapeBackslashes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only backslash-quote and backslash-backslash lose their backslash. Any other backslash
        // is kept along with the character after it.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
            ++i;
        out += text[i];
    }
    return out;
}

std::string Unquote(const std::string& text, bool unescape)
{
    std::string out = text;
    // Quotes are stripped only when both ends carry one. A text of a single '"' is kept as it is.
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"')
        out = out.substr(1, out.size() - 2);
    return unescape ? UnescapeBackslashes(out) : out;
}

std::string UnquoteCString(const char* text, bool unescape)
{
    return text ? Unquote(text, unescape) : std::string();
}

std::string UnescapeXml(const std::string& text)
{
    std::string out;
    UnescapeXmlTo(text, out);
    return out;
}

void UnescapeXmlTo(const std::string& text, std::string& out)
{
    // One pass, each entity decoded once ("&amp;lt;" gives "&lt;"); entities cannot overlap, as
    // each runs from its '&' to its ';'. Most texts hold none and are taken as they are.
    static const struct
    {
        const char* entity;
        size_t length;
        char decoded;
    } kEntities[] = {
        {"&quot;", 6, '"'}, {"&apos;", 6, '\''}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'},
    };
    size_t next = text.find('&');
    if (next == std::string::npos)
    {
        out = text;
        return;
    }
    std::string decoded;
    decoded.reserve(text.size());
    size_t done = 0;
    while (next != std::string::npos)
    {
        decoded.append(text, done, next - done);
        // When no entity matches, the '&' itself is kept and scanning resumes right after it, so
        // "a & b" comes out unchanged.
        done = next + 1;
        char replacement = '&';
        for (const auto& e : kEntities)
        {
            // Near the end of the text compare checks only what is left, so a text ending in "&lt"
            // matches nothing and keeps its '&'.
            if (text.compare(next, e.length, e.entity) == 0)
            {
                replacement = e.decoded;
                done = next + e.length;
                break;
            }
        }
        decoded += replacement;
        next = text.find('&', done);
    }
    decoded.append(text, done, std::string::npos);
    out = std::move(decoded);
}

bool SplitListCString(const char* text, std::vector<std::string>& items)
{
    if (!text)
        return false;
    const char* end = text;
    while (*end)
        ++end;
    AppendTrimmedItems(text, end, items);
    return true;
}

bool SplitList(const std::string& text, std::vector<std::string>& items)
{
    AppendTrimmedItems(text.data(), text.data() + text.size(), items);
    return true;
}

bool SplitEscapedList(const char* text, std::vector<std::string>& items)
{
    // A null pointer is read as an empty text: nothing is added and true is returned, unlike
    // SplitListCString, which returns false.
    return SplitEscapedList(std::string(text ? text : ""), items);
}

bool SplitEscapedList(const std::string& text, std::vector<std::string>& items)
{
    // Split in place; only an item with a backslash has anything to undo.
    const size_t first = items.size();
    SplitList(text, items);
    for (size_t i = first; i < items.size(); ++i)
        if (items[i].find('\\') != std::string::npos)
            items[i] = UnescapeListItem(items[i]);
    return true;
}

bool NumericLess(const std::string& a, const std::string& b)
{
    // Keeps digits, '.' and '-', so "$1,200.50" is read as 1200.50.
    const auto filter = [](const std::string& text) {
        std::string out;
        for (char c : text)
            if ((c >= '0' && c <= '9') || c == '.' || c == '-')
                out += c;
        return out;
    };
    double x, y;
    // If a cannot be read as a number the result is true whatever b is. If only b fails, it is
    // false.
    if (!StringToDouble(filter(a), &x))
        return true;
    if (!StringToDouble(filter(b), &y))
        return false;
    return x < y;
}

bool SmartLess(const std::string& a, const std::string& b)
{
    const std::string lowerA = MakeLower(a);
    const std::string lowerB = MakeLower(b);
    double x, y;
    // Two numbers compare by value and two non-numbers by lower-cased bytes, while a number sorts
    // before any non-number. For example, "9" < "10" < "apple".
    const bool aIsNumber = StringToDouble(lowerA, &x);
    const bool bIsNumber = StringToDouble(lowerB, &y);
    if (aIsNumber && bIsNumber)
        return x < y;
    if (aIsNumber != bIsNumber)
        return aIsNumber;
    return lowerA < lowerB;
}

int TextDistance(const std::string& a, const std::string& b)
{
    const std::string lowerA = MakeLower(a);
    const std::string lowerB = MakeLower(b);
    const size_t length = std::max(lowerA.size(), lowerB.size());
    // Kept wide so that very long texts cannot overflow; the result saturates.
    int64_t distance = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // Each position past the end of the shorter text costs 1. A differing byte costs its
        // signed-char difference plus 1, so "abc" and "abd" are 2 apart, and "ab" and "abcd" are
        // also 2.
        if (i >= lowerA.size() || i >= lowerB.size())
            distance += 1;
        else if (lowerA[i] != lowerB[i])
            distance += std::abs(static_cast<signed char>(lowerA[i]) - static_cast<signed char>(lowerB[i])) + 1;
    }
    return static_cast<int>(std::min<int64_t>(distance, std::numeric_limits<int>::max()));
}

double ValueDistance(const std::string& a, const std::string& b)
{
    double x, y;
    // When both texts read as numbers the result is the gap between them, so "3" and "5.5" give
    // 2.5. Otherwise it falls back to TextDistance.
    if (StringToDouble(a, &x) && StringToDouble(b, &y))
        return std::fabs(x - y);
    return static_cast<double>(TextDistance(a, b));
}

size_t Utf8CharacterLength(const std::string& text, size_t i)
{
    // Requires i < text.size().
    const auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes C2..DF, E0..EF and F0..F4 start sequences of 2, 3 and 4 bytes. ASCII,
    // continuation bytes, C0, C1 and F5..FF count as one byte.
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
    // A sequence cut short by the end of the text, or one with a byte that is not 10xxxxxx, counts
    // as 1. A caller stepping by the result therefore always advances and never reads past the
    // end.
    if (length > text.size() - i)
        return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    return length;
}
}
