/*
 * Loads and stores named tables of strings or 32-bit integers from element attributes. Load lets
 * the base resource take its attributes first, then appends each "table" attribute's list to the
 * elements and fails when the result is empty. Store writes the base attributes, then one joined
 * "table" attribute. FindNearestIndex walks the string elements in order with a number-aware
 * comparison.
 */
#include "model/CVeyTable.h"

#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/Strings.h"

namespace
{
// Longest part of a bad value quoted in a report.
constexpr size_t kMaxReportedDetail = 400;

// A backslash becomes two backslashes and a comma becomes "\c", so the joined list keeps bare
// commas only between items; "a,b" is written as "a\cb".
std::string EscapeListItem(const std::string& item)
{
    std::string escaped;
    for (char c : item)
    {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == ',')
            escaped += "\\c";
        else
            escaped += c;
    }
    return escaped;
}
}

std::unique_ptr<CVeyStringTable> CVeyStringTable::Create()
{
    return std::make_unique<CVeyStringTable>();
}

bool CVeyStringTable::Load(CAttributes& attributes)
{
    if (!CVeyResource::Load(attributes))
        return false;
    // Every "table" attribute adds to m_elements, so several of them concatenate; XML escapes are
    // undone before the list is split.
    for (const std::string& value : TakeAttributes(attributes, "table"))
        GT::SplitEscapedList(GT::UnescapeXml(value), m_elements);
    if (m_elements.empty())
    {
        ReportError("String table %s has no element.");
        return false;
    }
    return true;
}

bool CVeyStringTable::Store(CAttributes& attributes) const
{
    if (!CVeyResource::Store(attributes))
        return false;
    std::string joined;
    for (size_t i = 0; i < m_elements.size(); ++i)
    {
        if (i > 0)
            joined += ", ";
        joined += EscapeListItem(m_elements[i]);
    }
    attributes.emplace_back("table", joined);
    return true;
}

// Gives the index of the last element not numerically greater than `text`, which assumes ascending
// elements. With "1", "5", "10" and text "7", indexes 0 and 1 pass and "10" stops the walk, giving
// 1. Text below every element, or an empty table, gives 0.
int32_t CVeyStringTable::FindNearestIndex(const std::string& text) const
{
    int32_t nearest = 0;
    for (size_t i = 0; i < m_elements.size(); ++i)
    {
        if (GT::NumericLess(text, m_elements[i]))
            break;
        nearest = int32_t(i);
    }
    return nearest;
}

bool CVeyIntegerTable::Load(CAttributes& attributes)
{
    if (!CVeyResource::Load(attributes))
        return false;
    for (const std::string& value : TakeAttributes(attributes, "table"))
    {
        std::vector<int32_t> numbers;
        if (!GT::StringToLongList(value, numbers))
        {
            // One bad list fails the whole load, and elements from earlier attributes stay in
            // m_elements.
            ReportErrorWithDetail("Number table has invalid element.", value.substr(0, kMaxReportedDetail));
            return false;
        }
        m_elements.insert(m_elements.end(), numbers.begin(), numbers.end());
    }
    if (m_elements.empty())
    {
        ReportError("Number table %s has no element.");
        return false;
    }
    return true;
}

bool CVeyIntegerTable::Store(CAttributes& attributes) const
{
    if (!CVeyResource::Store(attributes))
        return false;
    std::string joined;
    for (size_t i = 0; i < m_elements.size(); ++i)
    {
        // Numbers are joined by a bare comma, while string items are joined by ", ".
        if (i > 0)
            joined += ",";
        joined += std::to_string(m_elements[i]);
    }
    attributes.emplace_back("table", joined);
    return true;
}
