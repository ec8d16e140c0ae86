/*
 * Builds and reads the element records that the script reader fills. While a reader adds
 * attributes through AddPacked, an element keeps them as one packed run of text, plus a running
 * hash, a count, an address count and a macro flag. The const accessors unpack that run into the
 * mutable list on first use and mark it listed. The non-const accessor drops the packed form, so
 * the list becomes the only copy. Macro resolution and type lookup are free functions that work on
 * finished lists.
 */
#include "model/CVeyElementDefinition.h"

#include "model/CVeyModelMemory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>

namespace
{
void AppendLength(CVeyElementDefinition::CPackedText& text, size_t length)
{
    // Ten groups of 7 bits cover any 64-bit length. For example, 300 is written as 0xAC (the low 7
    // bits, 44, with the high bit set) and then 0x02.
    char groups[10];
    size_t count = 0;
    while (length >= 0x80)
    {
        groups[count++] = static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    groups[count++] = static_cast<char>(length);
    text.append(groups, count);
}

size_t ReadLength(const char*& at)
{
    size_t length = 0;
    // There is no end bound here: the text must have been written by AppendLength through
    // AddPacked, so a group below 0x80 always ends the length.
    for (unsigned shift = 0;; shift += 7)
    {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return length;
    }
}

uint64_t Mix(uint64_t hash, uint64_t word)
{
    hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
    return hash ^ hash >> 29;
}

uint64_t MixText(uint64_t hash, std::string_view text)
{
    // The length is mixed in first, because the zero padding of the last word would otherwise make
    // "a" and "a\0" hash alike.
    hash = Mix(hash, text.size());
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8)
    {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        hash = Mix(hash, word);
    }
    if (at < text.size())
    {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, text.size() - at);
        hash = Mix(hash, word);
    }
    return hash;
}
}

CVeyElementDefinition::CPackedText& CVeyElementDefinition::CPackedText::operator=(const CPackedText& other)
{
    if (this != &other)
    {
        // Resetting the size before appending reuses the capacity this text already has, so no
        // heap block is freed and made again.
        m_size = 0;
        append(other.data(), other.m_size);
    }
    return *this;
}

CVeyElementDefinition::CPackedText& CVeyElementDefinition::CPackedText::operator=(CPackedText&& other) noexcept
{
    if (this == &other)
        return *this;
    // The move takes the other's heap block when it has one and copies the inline bytes otherwise.
    // The other is left empty and inline, so its destructor frees nothing.
    delete[] m_heap;
    m_heap = nullptr;
    m_capacity = kInline;
    m_size = other.m_size;
    if (other.m_heap)
    {
        m_heap = other.m_heap;
        m_capacity = other.m_capacity;
        other.m_heap = nullptr;
        other.m_capacity = kInline;
    }
    else
        std::memcpy(m_inline, other.m_inline, m_size);
    other.m_size = 0;
    return *this;
}

void CVeyElementDefinition::CPackedText::append(const char* text, size_t size)
{
    // This check keeps m_size and m_capacity within uint32_t; the sum is tested as a difference so
    // that it cannot wrap.
    if (size > UINT32_MAX - m_size)
        throw std::length_error("packed attributes too long");
    const size_t needed = m_size + size;
    if (needed > m_capacity)
    {
        // Capacity doubles, capped at UINT32_MAX, but is never below what is needed. For example,
        // a capacity of 44 holding 40 bytes that takes 10 more grows to max(50, 88) = 88.
        const size_t capacity = std::max<size_t>(needed, std::min<size_t>(2 * size_t(m_capacity), UINT32_MAX));
        char* grown = new char[capacity];
        // The old bytes are copied before m_heap is freed, because data() may still point into it.
        std::memcpy(grown, data(), m_size);
        delete[] m_heap;
        m_heap = grown;
        m_capacity = static_cast<uint32_t>(capacity);
    }
    // With size 0, text may be null; memcpy must not be given a null pointer even for zero bytes.
    if (size != 0)
        std::memcpy((m_heap ? m_heap : m_inline) + m_size, text, size);
    m_size = static_cast<uint32_t>(needed);
}

bool CVeyElementDefinition::CPackedText::operator==(const CPackedText& other) const
{
    // Only the bytes count: where the text is stored and how much room it has do not affect
    // equality.
    return m_size == other.m_size && std::memcmp(data(), other.data(), m_size) == 0;
}

void* CVeyElementDefinition::CPackedAttributes::operator new(size_t size)
{
    return VeyModelMemory::Allocate(size);
}

void CVeyElementDefinition::CPackedAttributes::operator delete(void* p) noexcept
{
    VeyModelMemory::Free(p);
}

// The packed form is kept out of the record: a script's other elements should not carry its room.
static_assert(sizeof(CVeyElementDefinition) <= sizeof(std::string) + sizeof(CVeyElementDefinition::CAttributes) +
                                                   sizeof(void*),
              "an element record holds its type name, its list and a pointer");

CVeyElementDefinition::CVeyElementDefinition(const CVeyElementDefinition& other)
    : m_typeName(other.m_typeName),
      m_attributes(other.m_attributes),
      m_packed(other.m_packed ? std::make_unique<CPackedAttributes>(*other.m_packed) : nullptr)
{
}

CVeyElementDefinition& CVeyElementDefinition::operator=(const CVeyElementDefinition& other)
{
    if (this != &other)
    {
        m_typeName = other.m_typeName;
        m_attributes = other.m_attributes;
        // When both sides already hold packed attributes, the existing block is reused and
        // assigned into rather than freed and made again.
        if (!other.m_packed)
            m_packed.reset();
        else if (m_packed)
            *m_packed = *other.m_packed;
        else
            m_packed = std::make_unique<CPackedAttributes>(*other.m_packed);
    }
    return *this;
}

void CVeyElementDefinition::AddPacked(std::string_view name, std::string_view value, bool hashed)
{
    // An element that already has a plain list keeps adding to it, so its attributes never sit
    // half in each form.
    if (!m_packed && !m_attributes.empty())
    {
        m_attributes.emplace_back(name, value);
        return;
    }
    if (m_packed && m_packed->listed)
    {
        // The non-const GetAttributes drops the packed form here, leaving the list as the only
        // copy.
        GetAttributes().emplace_back(name, value);
        return;
    }
    if (!m_packed)
        m_packed = std::make_unique<CPackedAttributes>();
    CPackedAttributes& packed = *m_packed;
    // The usual attribute is put together here and appended in one piece.
    char record[128];
    const size_t size = name.size() + value.size() + 2;
    // Below 0x80, each length takes exactly one byte, the same as AppendLength would write, so the
    // record can be built here. The size check matters because the two lengths alone allow up to
    // 256 bytes. For example, address=12 becomes 0x07 "address" 0x02 "12", which is 11 bytes.
    if (name.size() < 0x80 && value.size() < 0x80 && size <= sizeof record)
    {
        char* at = record;
        *at++ = static_cast<char>(name.size());
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        *at++ = static_cast<char>(value.size());
        std::memcpy(at, value.data(), value.size());
        packed.text.append(record, size);
        if (hashed)
            packed.hash = MixText(packed.hash, std::string_view(record, size));
    }
    else
    {
        AppendLength(packed.text, name.size());
        packed.text.append(name.data(), name.size());
        AppendLength(packed.text, value.size());
        packed.text.append(value.data(), value.size());
        if (hashed)
            packed.hash = MixText(MixText(packed.hash, name), value);
    }
    ++packed.count;
    // The address count stays right even after listing, because the list can only change through
    // the non-const GetAttributes, which drops m_packed.
    packed.addresses += name == "address";
    packed.macros = packed.macros || value.find('$') != std::string_view::npos;
}

void CVeyElementDefinition::ListPacked() const
{
    // Clearing first keeps a list that was filled before from being doubled; the list is mutable,
    // so this const call may refill it.
    m_attributes.clear();
    AppendPacked(*m_packed, m_attributes);
    m_packed->listed = true;
}

void CVeyElementDefinition::AppendPacked(const CPackedAttributes& packed, CAttributes& attributes)
{
    attributes.reserve(attributes.size() + packed.count);
    const char* at = packed.text.data();
    const char* const end = at + packed.text.size();
    while (at != end)
    {
        const size_t nameLength = ReadLength(at);
        const char* const name = at;
        at += nameLength;
        const size_t valueLength = ReadLength(at);
        attributes.emplace_back(std::piecewise_construct, std::forward_as_tuple(name, nameLength),
                                std::forward_as_tuple(at, valueLength));
        at += valueLength;
    }
}

CVeyElementDefinition::CAttributes CVeyElementDefinition::CopyAttributes() const
{
    if (!m_packed || m_packed->listed)
        return m_attributes;
    CAttributes attributes;
    AppendPacked(*m_packed, attributes);
    return attributes;
}

void CVeyElementDefinition::ForgetPacked()
{
    // The list is filled before the packed form goes, so no attribute is lost. The only caller,
    // the non-const GetAttributes, checks that m_packed is set.
    if (!m_packed->listed)
        ListPacked();
    m_packed.reset();
}

size_t CVeyElementDefinition::CountAddresses() const
{
    if (m_packed)
        return m_packed->addresses;
    size_t count = 0;
    for (const CAttribute& attribute : m_attributes)
        count += attribute.first.size() == 7 && std::memcmp(attribute.first.data(), "address", 7) == 0;
    return count;
}

const std::string* CVeyElementDefinition::FindFirst(const std::string& name) const
{
    for (const CAttribute& attribute : GetAttributes())
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

const std::string* CVeyElementDefinition::FindLast(const std::string& name) const
{
    const CAttributes& attributes = GetAttributes();
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

void CVeyElementDefinition::Clear()
{
    m_typeName.clear();
    m_attributes.clear();
    m_packed.reset();
}

void CVeyTypeDefinition::Clear()
{
    CVeyElementDefinition::Clear();
    m_structuralChildren.clear();
    m_leafChildren.clear();
    m_leafMembers = 0;
    // With no leaf children left, a count of zero is exact again.
    m_leafMembersKnown = true;
}

namespace
{
const CVeyElementDefinition::CAttribute* FindMacro(const CVeyElementDefinition::CAttributes& macros,
                                                   const std::string& text, size_t position)
{
    // The position is at most text.size(), since it is one past a '$' inside text, so this
    // subtraction cannot wrap.
    const size_t available = text.size() - position;
    for (const CVeyElementDefinition::CAttribute& macro : macros)
    {
        const std::string& name = macro.first;
        // The first match in list order wins, not the longest. With macros "a" and then "ab", the
        // text "$ab" takes the value of "a" followed by a literal "b".
        if (name.size() <= available && text.compare(position, name.size(), name) == 0)
            return &macro;
    }
    return nullptr;
}
}

bool VeyResolveMacros(const CVeyElementDefinition::CAttributes& macros,
                      CVeyElementDefinition::CAttributes& attributes)
{
    for (CVeyElementDefinition::CAttribute& attribute : attributes)
    {
        const std::string& value = attribute.second;
        size_t dollar = value.find('$');
        if (dollar == std::string::npos)
            continue;
        std::string resolved;
        // `copied` marks the end of the text already moved into `resolved`. For example, "x$ny"
        // with the macro ("n", "5") appends "x", then "5", sets copied to 3, and ends with "x5y".
        size_t copied = 0;
        while (dollar != std::string::npos)
        {
            const CVeyElementDefinition::CAttribute* macro = FindMacro(macros, value, dollar + 1);
            if (!macro)
                return false;
            resolved.append(value, copied, dollar - copied);
            resolved += macro->second;
            copied = dollar + 1 + macro->first.size();
            dollar = value.find('$', copied);
        }
        resolved.append(value, copied, std::string::npos);
        attribute.second = std::move(resolved);
    }
    return true;
}

const CVeyTypeDefinition* VeyFindTypeDefinition(const CVeyTypeDefinitions& types, const std::string& name)
{
    for (const CVeyTypeDefinition& type : types)
        if (type.GetTypeName() == name)
            return &type;
    return nullptr;
}

CVeyTypeDefinition* VeyFindTypeDefinition(CVeyTypeDefinitions& types, const std::string& name)
{
    // The const_cast is sound because `types` itself is non-const here.
    return const_cast<CVeyTypeDefinition*>(
        VeyFindTypeDefinition(static_cast<const CVeyTypeDefinitions&>(types), name));
}
