/*
 * Turns a value reference's name into a value: each bracketed expression in the path is evaluated
 * and replaced by its number before the buffer manager looks the path up, and the values those
 * expressions read are kept with their numbers at that moment. IsCurrent later checks those
 * numbers again; DependsOnAny matches them against a change list.
 */
#include "model/CVeyValueRef.h"

#include "model/CVeyBufferManager.h"
#include "model/CVeyExpression.h"
#include "model/CVeyValue.h"
#include "toolkit/gt/TraceTextOut.h"

#include <algorithm>

bool CVeyValueRef::Resolve()
{
    return Resolve(0);
}

bool CVeyValueRef::Resolve(int depth)
{
    std::string path = m_name;
    m_readValues.clear();
    m_readNumbers.clear();
    m_value = nullptr;
    size_t position = 0;
    while (true)
    {
        const size_t open = path.find('[', position);
        if (open == std::string::npos || open + 1 >= path.size())
            break;
        size_t close = std::string::npos;
        int nesting = 0;
        // Nesting finds the matching bracket, so "a[t[2]]" hands "t[2]" whole to Evaluate.
        for (size_t i = open; i < path.size(); ++i)
        {
            if (path[i] == '[')
                ++nesting;
            else if (path[i] == ']' && --nesting == 0)
            {
                close = i;
                break;
            }
        }
        // An unbalanced bracket ends substitution; the path is then looked up as it stands.
        if (close == std::string::npos)
            break;
        CVeyValueRefs read;
        int32_t number = 0;
        if (!CVeyExpression::Evaluate(path.substr(open + 1, close - open - 1), read, number, true, depth))
            return false;
        for (const CVeyValueRef& ref : read)
        {
            // Values read by nested references count too, so a change at any level makes this
            // reference stale.
            m_readValues.push_back(ref.m_value);
            m_readValues.insert(m_readValues.end(), ref.m_readValues.begin(), ref.m_readValues.end());
        }
        const std::string text = std::to_string(number);
        path.replace(open + 1, close - open - 1, text);
        // With "a[b+1].c" and b reading 3, the path becomes "a[4].c" and the search resumes after
        // "]".
        position = open + 1 + text.size() + 1;
    }
    CVeyValue* found = nullptr;
    if (!CVeyBufferManager::GetInstance().FindValue(path, found))
        return false;
    m_value = found;
    m_readNumbers.reserve(m_readValues.size());
    for (const CVeyValue* read : m_readValues)
        m_readNumbers.push_back(read ? read->GetNumber() : 0);
    return true;
}

bool CVeyValueRef::IsCurrent() const
{
    // Sizes differ when Resolve stopped before recording the read numbers.
    if (!m_value || m_readNumbers.size() != m_readValues.size())
        return false;
    for (size_t i = 0; i < m_readValues.size(); ++i)
        if (!m_readValues[i] || m_readValues[i]->GetNumber() != m_readNumbers[i])
            return false;
    return true;
}

bool CVeyValueRef::DependsOnAny(const std::vector<CVeyValue*>& changes) const
{
    for (CVeyValue* read : m_readValues)
        if (std::find(changes.begin(), changes.end(), read) != changes.end())
            return true;
    return false;
}

CVeyValueRef* FindValueRefByName(CVeyValueRefs& refs, const std::string& name)
{
    for (CVeyValueRef& ref : refs)
        if (ref.GetName() == name)
            return &ref;
    return nullptr;
}

bool ResolveValueRefs(CVeyValueRefs& refs)
{
    for (CVeyValueRef& ref : refs)
        if (!ref.Resolve())
        {
            // The first failure stops the loop; later references stay unresolved.
            GetTraceTextOut().Printf("Unable to convert value reference name %s to value.\n", ref.GetName().c_str());
            return false;
        }
    return true;
}
