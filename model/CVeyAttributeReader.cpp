/*
 * Implements the declare-then-read attribute reader: each declaration records a name, a kind, an
 * untyped pointer to the owner's target and the reports to call. Read matches each attribute
 * against the declarations by exact name, converts the value by kind and writes it through the
 * pointer. Targets and reports are held by address or by capture, so they must outlive Read.
 * Declaration lists are recycled through a per-thread pool, so the many short-lived readers made
 * one after another reuse room already allocated.
 */
#include "model/CVeyAttributeReader.h"

#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/Strings.h"
#include "toolkit/gt/TraceTextOut.h"

#include <cstring>
#include <new>

std::vector<std::vector<CVeyAttributeReader::SDeclared>>& CVeyAttributeReader::SpareLists()
{
    // thread_local keeps each thread's pool apart, so readers need no locking.
    static thread_local std::vector<std::vector<SDeclared>> spare;
    return spare;
}

CVeyAttributeReader::CVeyAttributeReader()
{
    std::vector<std::vector<SDeclared>>& spare = SpareLists();
    if (!spare.empty())
    {
        // Takes over a spare list's capacity; lists are cleared before being stored, so it holds
        // no declarations.
        m_declared = std::move(spare.back());
        spare.pop_back();
    }
}

CVeyAttributeReader::~CVeyAttributeReader()
{
    // Readers nest a few deep at most (a class's reader inside its caller's).
    constexpr size_t kMaxSpare = 4;
    std::vector<std::vector<SDeclared>>& spare = SpareLists();
    // A list that never allocated is not worth keeping, and the cap bounds how many lists the pool
    // holds.
    if (m_declared.capacity() == 0 || spare.size() >= kMaxSpare)
        return;
    m_declared.clear();
    // A destructor must not throw, so when the pool cannot grow the list is simply freed.
    try
    {
        spare.push_back(std::move(m_declared));
    }
    catch (const std::bad_alloc&)
    {
    }
}

CVeyAttributeReader::SDeclared& CVeyAttributeReader::Declare(std::string&& name, EKind kind, void* target,
                                                           FReport&& invalid, FTake&& take)
{
    // An owner declares a dozen or so; the list grows once.
    if (m_declared.empty())
        m_declared.reserve(16);
    // The returned reference stays valid only until the next Declare, which may reallocate;
    // NumberIn and PointIn fill in their extra fields at once.
    return m_declared.emplace_back(std::move(name), kind, target, std::move(invalid), std::move(take));
}

CVeyAttributeReader& CVeyAttributeReader::Take(std::string name, FTake take)
{
    Declare(std::move(name), EKind::kTake, nullptr, nullptr, std::move(take));
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::Text(std::string name, std::string& target)
{
    // Only the target's address is kept, so the target must still exist when Read runs.
    Declare(std::move(name), EKind::kText, &target);
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::EscapedText(std::string name, std::string& target)
{
    Declare(std::move(name), EKind::kEscapedText, &target);
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::Number(std::string name, int32_t& target, FReport invalid)
{
    Declare(std::move(name), EKind::kNumber, &target, std::move(invalid));
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::NumberIn(std::string name, int32_t& target, int32_t low, int32_t high,
                                                   FReport invalid, FReport outside)
{
    SDeclared& declared = Declare(std::move(name), EKind::kNumberIn, &target, std::move(invalid));
    declared.low = low;
    declared.high = high;
    declared.outside = std::move(outside);
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::Flag(std::string name, bool& target, FReport invalid)
{
    Declare(std::move(name), EKind::kFlag, &target, std::move(invalid));
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::Point(std::string name, GT::CPoint32& target, FReport invalid)
{
    Declare(std::move(name), EKind::kPoint, &target, std::move(invalid));
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::PointIn(std::string name, GT::CPoint32& target, int32_t low, int32_t high,
                                                  FReport invalid)
{
    SDeclared& declared = Declare(std::move(name), EKind::kPointIn, &target, std::move(invalid));
    declared.low = low;
    declared.high = high;
    return *this;
}

CVeyAttributeReader& CVeyAttributeReader::Colour(std::string name, GT::CShortTriple& target, FReport invalid)
{
    Declare(std::move(name), EKind::kColour, &target, std::move(invalid));
    return *this;
}

bool CVeyAttributeReader::TakeValue(const SDeclared& declared, const std::string& value)
{
    switch (declared.kind)
    {
    case EKind::kTake:
        // The callback writes its own diagnostic and gives the result.
        return declared.take(value);
    case EKind::kText:
        *static_cast<std::string*>(declared.target) = value;
        return true;
    case EKind::kEscapedText:
        *static_cast<std::string*>(declared.target) = GT::UnescapeXml(value);
        return true;
    case EKind::kNumber:
        // Parses straight into the target.
        if (GT::StringToLong(value, static_cast<int32_t*>(declared.target)))
            return true;
        declared.invalid(value);
        return false;
    case EKind::kNumberIn:
    case EKind::kFlag:
    {
        int32_t number = 0;
        if (!GT::StringToLong(value, &number))
        {
            declared.invalid(value);
            return false;
        }
        // A flag shares the number parse but has no range.
        if (declared.kind == EKind::kFlag)
        {
            *static_cast<bool*>(declared.target) = number != 0;
            return true;
        }
        // Inclusive at both ends; the target is written only after this check, so a number out of
        // range leaves it untouched.
        if (number < declared.low || number > declared.high)
        {
            declared.outside(value);
            return false;
        }
        *static_cast<int32_t*>(declared.target) = number;
        return true;
    }
    case EKind::kPoint:
    {
        // Without a report, a bad point is passed over and the target keeps its default.
        GT::CPoint32 point;
        // Parsed into a local so that a bad point leaves the target as it was.
        if (GT::StringToPoint(value, &point))
            *static_cast<GT::CPoint32*>(declared.target) = point;
        else if (declared.invalid)
        {
            declared.invalid(value);
            return false;
        }
        return true;
    }
    case EKind::kPointIn:
    {
        GT::CPoint32 point;
        const auto within = [&declared](int32_t c) { return c >= declared.low && c <= declared.high; };
        // A coordinate out of range is reported through invalid, as this kind has no separate
        // outside report.
        if (!GT::StringToPoint(value, &point) || !within(point.x) || !within(point.y))
        {
            declared.invalid(value);
            return false;
        }
        *static_cast<GT::CPoint32*>(declared.target) = point;
        return true;
    }
    case EKind::kColour:
        if (GT::StringToShortTriple(value, static_cast<GT::CShortTriple*>(declared.target)))
            return true;
        declared.invalid(value);
        return false;
    }
    // Reached only for a kind not listed above.
    return false;
}

bool CVeyAttributeReader::Read(CAttributes& attributes) const
{
    // The attributes left over close up in place, in file order: a control's attributes pass
    // through one reader per class it derives from.
    size_t kept = 0;
    bool ok = true;
    for (CVeyElementDefinition::CAttribute& attribute : attributes)
    {
        const SDeclared* declared = nullptr;
        // After a failed value no more lookups happen, so every later attribute is kept.
        if (ok)
        {
            // Linear search with exact, case-sensitive comparison; when a name is declared twice,
            // the earlier declaration is used.
            for (const SDeclared& candidate : m_declared)
            {
                if (attribute.first == candidate.name)
                {
                    declared = &candidate;
                    break;
                }
            }
        }
        // Example: [x, a, y] with only a declared becomes [x, y]; a declared attribute is removed
        // from the list even when its value fails.
        if (!declared)
        {
            // Skips moving an attribute onto itself while nothing has yet been taken out.
            if (&attributes[kept] != &attribute)
                attributes[kept] = std::move(attribute);
            ++kept;
        }
        else if (!TakeValue(*declared, attribute.second))
            ok = false;
    }
    // Drops the moved-from tail left after compaction.
    attributes.erase(attributes.begin() + static_cast<std::ptrdiff_t>(kept), attributes.end());
    return ok;
}

void CVeyAttributeReader::ReportUnknownTags(const std::string& kind, const std::string& name,
                                            const CAttributes& left)
{
    // Written even when nothing is left over; each tag is followed by ", ", the last one too.
    std::string line = kind + " " + name + " unknown tags. : ";
    for (const CVeyElementDefinition::CAttribute& attribute : left)
        line += attribute.first + ", ";
    GetTraceTextOut().Write(line + "\n");
}
