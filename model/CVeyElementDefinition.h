#pragma once
// The records the script reader fills: one per element of the script. Every owner (resources,
// structs, MIDI ports, panels, controls) takes the attributes it knows out of a copy of the list
// and reports what is left as unknown tags.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CVeyElementDefinition
{
public:
    using CAttribute = std::pair<std::string, std::string>;   // (name, value)
    using CAttributes = std::vector<CAttribute>;              // file order, duplicates kept

    // The attributes as a reader stored them in one run of text, with what the model's creation
    // asks of every value element worked out once: a script holds such elements by the ten
    // thousand, and one heap block of text each is far less to walk and to free than a list.
    // Text held in the record itself up to a size that fits the usual value element, on the heap
    // beyond it: most elements then cost no allocation of their own to read, walk or free.
    class CPackedText
    {
    public:
        CPackedText() = default;
        CPackedText(const CPackedText& other) { *this = other; }
        CPackedText& operator=(const CPackedText& other);
        CPackedText(CPackedText&& other) noexcept { *this = std::move(other); }
        CPackedText& operator=(CPackedText&& other) noexcept;
        ~CPackedText() { delete[] m_heap; }

        const char* data() const { return m_heap ? m_heap : m_inline; }
        size_t size() const { return m_size; }
        void append(const char* text, size_t size);
        bool operator==(const CPackedText& other) const;

    private:
        static constexpr size_t kInline = 44;
        char* m_heap = nullptr;   // the text when it is longer than kInline
        uint32_t m_size = 0;
        uint32_t m_capacity = kInline;
        char m_inline[kInline] = {};
    };

    struct CPackedAttributes
    {
        // A script's value elements come by the ten thousand and are all freed together once the
        // model is built: from the model's blocks, not one heap allocation each.
        static void* operator new(size_t size);
        static void operator delete(void* p) noexcept;

        // Per attribute: the name's length, the name, the value's length, the value; each length
        // in 7-bit groups, low group first, the high bit set on all groups but the last.
        CPackedText text;
        uint64_t hash = 0;        // of the names and values, in order; 0 when added unhashed
        uint32_t count = 0;       // attributes
        uint32_t addresses = 0;   // attributes named "address"
        bool macros = false;      // a value holds a '$'
        mutable bool listed = false;   // the element's list holds them too
    };

    CVeyElementDefinition() = default;
    explicit CVeyElementDefinition(const std::string& typeName) : m_typeName(typeName) {}
    CVeyElementDefinition(const CVeyElementDefinition& other);
    CVeyElementDefinition& operator=(const CVeyElementDefinition& other);
    CVeyElementDefinition(CVeyElementDefinition&&) noexcept = default;
    CVeyElementDefinition& operator=(CVeyElementDefinition&&) noexcept = default;
    ~CVeyElementDefinition() = default;

    // The text of the element's child named "type"; empty when it has none.
    const std::string& GetTypeName() const { return m_typeName; }
    void SetTypeName(std::string typeName) { m_typeName = std::move(typeName); }

    // Packed attributes are made into the list on first use. Once the list is handed out for
    // change, it is the only form the element keeps.
    const CAttributes& GetAttributes() const
    {
        if (m_packed && !m_packed->listed)
            ListPacked();
        return m_attributes;
    }
    CAttributes& GetAttributes()
    {
        if (m_packed)
            ForgetPacked();
        return m_attributes;
    }

    // A copy of the list for an owner to take its attributes out of, made straight from the
    // packed form when the element keeps one: the element itself stays as it is.
    CAttributes CopyAttributes() const;

    // Appends one attribute; an existing one of the same name stays.
    void Add(const std::string& name, const std::string& value) { GetAttributes().emplace_back(name, value); }
    // The same for a reader filling a new element: kept packed while the element holds its
    // attributes in no other form. `hashed`: the packed hash takes the attribute in.
    void AddPacked(std::string_view name, std::string_view value, bool hashed = true);
    // The packed attributes, or null when the element keeps its attributes as a list only.
    const CPackedAttributes* GetPacked() const { return m_packed.get(); }
    // Attributes named "address": the members of an array, when there is more than one.
    size_t CountAddresses() const;

    // Value of the first attribute called `name`, or null.
    const std::string* FindFirst(const std::string& name) const;
    // Value of the last attribute called `name` (the one an owner ends up with), or null.
    const std::string* FindLast(const std::string& name) const;

    void Clear();

private:
    void ListPacked() const;
    void ForgetPacked();
    static void AppendPacked(const CPackedAttributes& packed, CAttributes& attributes);

    std::string m_typeName;
    mutable CAttributes m_attributes;
    // Out of line: most elements are never packed, and every element of a script pays for what
    // the record holds in itself.
    std::unique_ptr<CPackedAttributes> m_packed;
};

// The body of a "structType" or "panelType": the type's own name and attributes, plus its children.
class CVeyTypeDefinition : public CVeyElementDefinition
{
public:
    using CChildren = std::vector<CVeyElementDefinition>;

    // Children tagged "struct" or "panel", in file order.
    CChildren& GetStructuralChildren() { return m_structuralChildren; }
    const CChildren& GetStructuralChildren() const { return m_structuralChildren; }
    // Children tagged "value" or "control", in file order.
    CChildren& GetLeafChildren()
    {
        m_leafMembersKnown = false;
        return m_leafChildren;
    }
    const CChildren& GetLeafChildren() const { return m_leafChildren; }
    // For a reader: a new leaf child to fill, then AddedLeafChild once it is filled. The members
    // of the leaf children stay known that way, without a walk of them all.
    CVeyElementDefinition& AddLeafChild()
    {
        m_leafChildren.emplace_back();
        return m_leafChildren.back();
    }
    void AddedLeafChild() { m_leafMembers += std::max<size_t>(m_leafChildren.back().CountAddresses(), 1); }
    // The array members the leaf children stand for together (one per address, at least one each);
    // false once the children were handed out for change.
    bool GetLeafMembers(uint64_t& members) const
    {
        members = m_leafMembers;
        return m_leafMembersKnown;
    }

    void Clear();

private:
    CChildren m_structuralChildren;
    CChildren m_leafChildren;
    uint64_t m_leafMembers = 0;
    bool m_leafMembersKnown = true;
};

using CVeyElementDefinitions = std::vector<CVeyElementDefinition>;
using CVeyTypeDefinitions = std::vector<CVeyTypeDefinition>;

// Replaces every "$name" in the values of `attributes` by the value of the first macro whose name
// follows the "$"; inserted text is not scanned again. Fails at the first "$" that no macro name
// fits: attributes handled before keep their new values, the failing one keeps its old value.
bool VeyResolveMacros(const CVeyElementDefinition::CAttributes& macros,
                      CVeyElementDefinition::CAttributes& attributes);

// The first type definition whose type name equals `name` exactly, or null.
const CVeyTypeDefinition* VeyFindTypeDefinition(const CVeyTypeDefinitions& types, const std::string& name);
CVeyTypeDefinition* VeyFindTypeDefinition(CVeyTypeDefinitions& types, const std::string& name);
