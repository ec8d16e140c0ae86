// Struct creation from the script: struct types instantiated with macro substitution, children and
// values laid out one after another when no address is given, arrays expanded, every error
// reported in one diagnostic line.
#include "model/CVeyBufferManager.h"

#include "model/CVeyScriptDefinitions.h"
#include "model/VeyManagers.h"
#include "model/VeyMidiStructElements.h"
#include "toolkit/gt/TraceTextOut.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Types nest a few levels in a real script; the limit keeps a hostile one off the stack's end.
constexpr size_t kMaxStructNesting = 64;
// No real block comes near this; it keeps a bad "size" from allocating hundreds of megabytes.
constexpr int32_t kMaxLeafSize = 0x100000;
// Structs and values of all roots together. A whole instrument has a few thousand; a short script
// of nested arrays could otherwise ask for millions and take minutes and gigabytes to build.
constexpr uint64_t kMaxModelElements = 1u << 20;
// The bytes the leaves of all roots hold together. A whole instrument holds some tens of
// kilobytes; without the limit a short script of overlapping 1 MiB leaves asks for gigabytes.
constexpr uint64_t kMaxModelBytes = 16u << 20;

// The value of the last attribute called `name`, or null.
std::string* FindLastAttribute(CVeyElementDefinition::CAttributes& attributes, std::string_view name)
{
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}
}

// The struct types by name: every struct of the script looks its type up, so the lookup must not
// grow with the number of types. One flat table of the types' name hashes and records, made anew
// for every model without an allocation per type, each name compared in the type's own record.
class CStructTypeIndex
{
public:
    explicit CStructTypeIndex(const CVeyTypeDefinitions& types) : m_types(types)
    {
        size_t slots = 16;
        while (slots < 2 * types.size())
            slots *= 2;
        m_slots.resize(slots);
        for (const CVeyTypeDefinition& type : types)
        {
            const std::string& name = type.GetTypeName();
            const uint64_t hash = Hash(name);
            CSlot& slot = m_slots[Probe(hash, name)];
            if (!slot.type)   // the first of a name wins
                slot = CSlot{hash, &type};
        }
    }
    // The first type definition of that name, or null.
    const CVeyTypeDefinition* Find(const std::string& name) const { return m_slots[Probe(Hash(name), name)].type; }

    // The position of `type`, one of the types the index was made from.
    size_t GetPosition(const CVeyTypeDefinition& type) const { return static_cast<size_t>(&type - m_types.data()); }
    size_t GetTypeCount() const { return m_types.size(); }
    const CVeyTypeDefinition& GetType(size_t position) const { return m_types[position]; }

private:
    struct CSlot
    {
        uint64_t hash = 0;
        const CVeyTypeDefinition* type = nullptr;   // null: a free slot
    };

    static uint64_t Hash(const std::string& name) { return std::hash<std::string_view>()(name); }

    // The slot of the type called `name`, or the free slot where it would go.
    size_t Probe(uint64_t hash, const std::string& name) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            const CSlot& slot = m_slots[i];
            if (!slot.type || (slot.hash == hash && slot.type->GetTypeName() == name))
                return i;
        }
    }

    const CVeyTypeDefinitions& m_types;
    std::vector<CSlot> m_slots;   // at most half full
};

namespace
{
uint64_t Load(const char* p, size_t n)
{
    uint64_t word = 0;
    std::memcpy(&word, p, n);
    return word;
}

// True when a byte of `word` is '$'.
bool HasDollar(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101u;
    const uint64_t x = word ^ (kOnes * '$');
    return ((x - kOnes) & ~x & (kOnes * 0x80)) != 0;
}

// The first and last characters of a text: for one of up to 16 characters, two loads that cover
// it. The texts of a script's value elements are a few characters long.
struct CTextEnds
{
    explicit CTextEnds(const std::string& text)
    {
        const char* p = text.data();
        const size_t n = text.size();
        if (n >= 8)
        {
            first = Load(p, 8);
            last = Load(p + n - 8, 8);
        }
        else if (n >= 4)
        {
            first = Load(p, 4);
            last = Load(p + n - 4, 4);
        }
        else if (n > 0)
            first = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
                    static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                    static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    uint64_t first = 0;
    uint64_t last = 0;
};

bool SameText(const std::string& a, const std::string& b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    if (n > 16)
        return std::memcmp(a.data(), b.data(), n) == 0;
    const CTextEnds x(a);
    const CTextEnds y(b);
    return x.first == y.first && x.last == y.last;
}

#if defined(__SSE2__)
__m128i Load16(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// `n` bytes at `a` and at `b` alike: 16 bytes at a time where the processor compares them so (a
// value element's packed text is some 30 to 40), else word by word; the last piece overlaps the
// one before. In line: the declared values are found by the ten thousand.
__attribute__((always_inline)) inline bool SameBytes(const char* a, const char* b, size_t n)
{
#if defined(__SSE2__)
    if (n >= 16)
    {
        __m128i differ = _mm_xor_si128(Load16(a + n - 16), Load16(b + n - 16));
        for (size_t i = 0; i + 16 < n; i += 16)
            differ = _mm_or_si128(differ, _mm_xor_si128(Load16(a + i), Load16(b + i)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    if (n >= 8)
    {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Load(a + i, 8) != Load(b + i, 8))
                return false;
        return Load(a + n - 8, 8) == Load(b + n - 8, 8);
    }
    if (n >= 4)
        return Load(a, 4) == Load(b, 4) && Load(a + n - 4, 4) == Load(b + n - 4, 4);
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

uint64_t Mix(uint64_t hash, uint64_t word)
{
    hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
    return hash ^ hash >> 29;
}

// Mixes `text` into `hash` (a longer one than 16 characters by its ends only) and sets `dollar`
// when it holds a '$'.
uint64_t MixText(uint64_t hash, const std::string& text, bool& dollar)
{
    const CTextEnds ends(text);
    const size_t n = text.size();
    dollar |= n > 16 ? std::memchr(text.data(), '$', n) != nullptr : HasDollar(ends.first) || HasDollar(ends.last);
    return Mix(Mix(hash, ends.first ^ static_cast<uint64_t>(n) << 56), ends.last);
}
}

// The values already declared from value elements that need no copy: a script repeats the same
// value element (name, type, range, default) in type after type, and an element read once more at
// the same default address declares the same pooled record. Found by a key of everything the
// declaration reads, then compared in full. A packed element is compared with copies of its text
// and type name, so that a type's value elements may be freed once the type has been converted
// for the last time; an element kept as a list is compared with itself, and must stay.
class CValueDeclarations
{
public:
    CValueDeclarations() { Grow(64); }

    // The key of `value` declared at `defaultAddress`; false, with no key, when the element must be
    // copied before it is read: it names a macro, or it is an array (more than one address).
    static bool MakeKey(const CVeyElementDefinition& value, int32_t defaultAddress, uint64_t& key)
    {
        if (const CVeyElementDefinition::CPackedAttributes* packed = value.GetPacked())
        {
            key = MakePackedKey(*packed, value.GetTypeName().size(), defaultAddress);
            return IsAsWritten(*packed);
        }
        return MakeListKey(value, defaultAddress, key);
    }
    // MakeKey for packed attributes of a type name of `typeSize` characters. Packed attributes
    // come with their hash: the element's text need not be read for it.
    static uint64_t MakePackedKey(const CVeyElementDefinition::CPackedAttributes& packed, size_t typeSize,
                                  int32_t defaultAddress)
    {
        return Mix(packed.hash, static_cast<uint32_t>(defaultAddress) | uint64_t(typeSize) << 32 | uint64_t(1) << 63);
    }
    static bool IsAsWritten(const CVeyElementDefinition::CPackedAttributes& packed)
    {
        return !packed.macros && packed.addresses <= 1;
    }

    // Find for a packed element: its attributes and type name against the copies an entry keeps,
    // read in place, as the declared values are found by the ten thousand.
    __attribute__((always_inline)) const CVeyValueDefinition* FindPacked(
        uint64_t key, const CVeyElementDefinition::CPackedAttributes& packed, const std::string& type,
        int32_t defaultAddress) const
    {
        for (size_t i = key & m_mask;; i = (i + 1) & m_mask)
        {
            const CEntry& entry = m_slots[i];
            if (!entry.definition)
                return nullptr;
            if (entry.key == key)
            {
                const bool same = entry.packedText && entry.defaultAddress == defaultAddress &&
                                  entry.packedSize == packed.text.size() && entry.typeSize == type.size() &&
                                  SameBytes(entry.packedText, packed.text.data(), entry.packedSize) &&
                                  SameBytes(entry.typeText, type.data(), entry.typeSize);
                return same ? entry.definition : nullptr;
            }
        }
    }

    // Find for any element; a packed one goes the way of FindPacked, an element kept as a list is
    // compared with the element that declared the entry.
    const CVeyValueDefinition* Find(uint64_t key, const CVeyElementDefinition& value, int32_t defaultAddress) const
    {
        if (const CVeyElementDefinition::CPackedAttributes* packed = value.GetPacked())
            return FindPacked(key, *packed, value.GetTypeName(), defaultAddress);
        for (size_t i = key & m_mask;; i = (i + 1) & m_mask)
        {
            const CEntry& entry = m_slots[i];
            if (!entry.definition)
                return nullptr;
            if (entry.key == key)
            {
                const bool same = !entry.packedText && entry.defaultAddress == defaultAddress &&
                                  (entry.element == &value || Same(*entry.element, value));
                return same ? entry.definition : nullptr;
            }
        }
    }

    // `value` declared `definition` (not null). A second element of the same key is not kept: it
    // is declared the long way. True when the entry refers to `value` itself, which must then stay
    // where it is while the model is built.
    bool Add(uint64_t key, const CVeyElementDefinition& value, int32_t defaultAddress,
             const CVeyValueDefinition* definition)
    {
        if (2 * (m_used + 1) > m_slots.size())
            Grow(std::max<size_t>(64, 2 * m_slots.size()));
        CEntry* slot = FindSlot(key);
        if (!slot)
            return false;
        ++m_used;
        const CVeyElementDefinition::CPackedAttributes* packed = value.GetPacked();
        if (!packed)
        {
            *slot = CEntry{key, &value, defaultAddress, definition};
            return true;
        }
        const std::string& type = value.GetTypeName();
        *slot = CEntry{key, nullptr, defaultAddress, definition};
        slot->packedText = Keep(packed->text.data(), packed->text.size());
        slot->packedSize = static_cast<uint32_t>(packed->text.size());
        slot->typeText = Keep(type.data(), type.size());
        slot->typeSize = static_cast<uint32_t>(type.size());
        return false;
    }

    // Room for `entries` before the table grows: a script declares about one value of its own for
    // each type that holds values (a name, a default of its own), and growing step by step to that
    // size copies every entry again and again.
    void Reserve(size_t entries)
    {
        size_t slots = 64;
        while (slots < 2 * entries)
            slots *= 2;
        if (slots > m_slots.size())
            Grow(slots);
    }

private:
    // MakeKey for an element that keeps its attributes as a list.
    static bool MakeListKey(const CVeyElementDefinition& value, int32_t defaultAddress, uint64_t& key)
    {
        bool dollar = false;
        int addresses = 0;
        // The type and the attributes' names are mostly the same few: their lengths go into the
        // key, their characters only into the comparison.
        uint64_t hash = Mix(static_cast<uint32_t>(defaultAddress), value.GetTypeName().size());
        for (const CVeyElementDefinition::CAttribute& attribute : value.GetAttributes())
        {
            if (std::string_view(attribute.first) == "address" && ++addresses > 1)
                return false;
            hash = MixText(hash ^ attribute.first.size() << 48, attribute.second, dollar);
        }
        key = hash;
        return !dollar;
    }

    static bool Same(const CVeyElementDefinition& a, const CVeyElementDefinition& b)
    {
        const CVeyElementDefinition::CPackedAttributes* packedA = a.GetPacked();
        const CVeyElementDefinition::CPackedAttributes* packedB = b.GetPacked();
        if (packedA || packedB)
            return packedA && packedB && SameText(a.GetTypeName(), b.GetTypeName()) && packedA->text == packedB->text;
        const CVeyElementDefinition::CAttributes& x = a.GetAttributes();
        const CVeyElementDefinition::CAttributes& y = b.GetAttributes();
        if (x.size() != y.size() || !SameText(a.GetTypeName(), b.GetTypeName()))
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!SameText(x[i].first, y[i].first) || !SameText(x[i].second, y[i].second))
                return false;
        return true;
    }

    // In one flat table, probed in order: a few thousand entries stay in the processor's cache.
    struct CEntry
    {
        uint64_t key = 0;
        const CVeyElementDefinition* element = nullptr;   // the element when it is not packed
        int32_t defaultAddress = 0;
        const CVeyValueDefinition* definition = nullptr;   // null: a free slot
        // Copies of the element's packed text and type name when it is packed, else null.
        const char* packedText = nullptr;
        const char* typeText = nullptr;
        uint32_t packedSize = 0;
        uint32_t typeSize = 0;
    };

    // The free slot for `key`, or null when the key is taken.
    CEntry* FindSlot(uint64_t key)
    {
        for (size_t i = key & m_mask;; i = (i + 1) & m_mask)
        {
            if (!m_slots[i].definition)
                return &m_slots[i];
            if (m_slots[i].key == key)
                return nullptr;
        }
    }

    // To `slots` entries, a power of two larger than the table has.
    void Grow(size_t slots)
    {
        std::vector<CEntry> old(slots);
        old.swap(m_slots);
        m_mask = slots - 1;
        for (const CEntry& entry : old)
            if (entry.definition)
                *FindSlot(entry.key) = entry;
    }

    std::vector<CEntry> m_slots;
    size_t m_mask = 0;   // the slots' count less one
    size_t m_used = 0;
    // A copy of `size` bytes at `text` that stays where it is for as long as the table.
    const char* Keep(const char* text, size_t size)
    {
        if (size == 0)
            return "";
        if (m_storeLeft < size)
        {
            constexpr size_t kChunk = 4096;
            const size_t chunk = std::max(size, kChunk);
            m_store.emplace_back(new char[chunk]);
            m_storeAt = m_store.back().get();
            m_storeLeft = chunk;
        }
        char* const at = m_storeAt;
        std::memcpy(at, text, size);
        m_storeAt += size;
        m_storeLeft -= size;
        return at;
    }

    // The entries' copies of packed texts and type names, in chunks that do not move.
    std::vector<std::unique_ptr<char[]>> m_store;
    char* m_storeAt = nullptr;
    size_t m_storeLeft = 0;
};

namespace
{
uint64_t AddSaturated(uint64_t a, uint64_t b)
{
    return a > ~uint64_t(0) - b ? ~uint64_t(0) : a + b;
}

// The struct types the roots reach, as counting the model's elements walks them: the types of the
// roots and of each type's child struct elements, by position, and every type after the types it
// contains. Not complete when a type contains itself or nests too deeply.
struct CTypeGraph
{
    static constexpr size_t kNoType = ~size_t(0);

    explicit CTypeGraph(size_t types) : children(types) {}

    std::vector<size_t> rootTypes;   // kNoType: no type of the root's name
    std::vector<size_t> childTypes;   // one for each child struct element, kNoType as above
    std::vector<std::pair<size_t, size_t>> children;   // by position: its range of childTypes
    std::vector<size_t> order;
    bool complete = true;
};

// How many times each struct type is converted, by its position: once for each root and each
// child struct element naming it, in every conversion of the type holding that element (the
// members of an array are copies of the first, made without its definitions). Empty when the
// graph is not complete: creation fails then.
std::vector<uint64_t> CountConversions(const CTypeGraph& graph)
{
    if (!graph.complete)
        return {};
    std::vector<uint64_t> conversions(graph.children.size(), 0);
    for (const size_t type : graph.rootTypes)
        if (type != CTypeGraph::kNoType)
            conversions[type] = AddSaturated(conversions[type], 1);
    // A type's count is complete before it is handed to the types it contains.
    for (auto it = graph.order.rbegin(); it != graph.order.rend(); ++it)
    {
        const uint64_t parent = conversions[*it];
        const auto [first, last] = graph.children[*it];
        for (size_t i = first; i < last; ++i)
            if (const size_t child = graph.childTypes[i]; child != CTypeGraph::kNoType)
                conversions[child] = AddSaturated(conversions[child], parent);
    }
    return conversions;
}
}

// The chain of struct types being converted, innermost last, and the types to convert from.
struct CVeyBufferManager::CConversion
{
    explicit CConversion(const CVeyTypeDefinitions& types) : index(types) {}
    const CVeyTypeDefinition* FindType(const std::string& name) const { return index.Find(name); }

    // From here on a type's value elements are freed after its last conversion, while the
    // processor still holds them: a script of thousands of types has them by the ten thousand,
    // and a walk over all of them once the model is built costs about as much as reading them.
    void FreeValueElementsAfterUse(CVeyTypeDefinitions& types, const CTypeGraph& graph)
    {
        m_types = &types;
        m_conversionsLeft = CountConversions(graph);
    }
    // `type` was converted once more.
    void Converted(const CVeyTypeDefinition& type)
    {
        if (m_conversionsLeft.empty())
            return;
        const size_t position = index.GetPosition(type);
        uint64_t& left = m_conversionsLeft[position];
        if (left != kKept && left != 0 && --left == 0)
            (*m_types)[position].GetLeafChildren().clear();
    }
    // `type`'s value elements stay until the model is built.
    void Keep(const CVeyTypeDefinition& type)
    {
        if (!m_conversionsLeft.empty())
            m_conversionsLeft[index.GetPosition(type)] = kKept;
    }

    std::vector<const CVeyTypeDefinition*> chain;
    CStructTypeIndex index;
    // Bytes given to leaves before they are attached, held under the model's limit: a script of
    // huge arrays must be refused before its bytes exist.
    uint64_t preparedBytes = 0;
    // The bytes of every leaf converted so far, as they will be once attached: counted as the
    // leaves are made, so that the model's limit is checked without another walk of the tree.
    uint64_t leafBytes = 0;
    // Set once a leaf is made without its default bytes (past the limit above, or with a value
    // that does not fit); until then every leaf, an array's copies among them, holds its values'
    // defaults before it is attached, and nothing is left for WriteNewStructDefaults to write.
    bool leavesWithoutDefaults = false;
    CValueDeclarations values;

private:
    static constexpr uint64_t kKept = ~uint64_t(0);
    CVeyTypeDefinitions* m_types = nullptr;
    std::vector<uint64_t> m_conversionsLeft;
};

namespace
{
// The bytes the leaves below `s` (itself included) hold before they are attached.
uint64_t CountPreparedBytes(const CVeyStruct& s)
{
    uint64_t bytes = 0;
    if (const CVeyLeafBytes* data = s.GetData())
        bytes += data->size();
    if (const CVeyStructList* children = s.GetChildStructs())
        for (const auto& child : *children)
            bytes += CountPreparedBytes(*child);
    return bytes;
}

void ReleasePreparedBytes(CVeyStruct& s)
{
    if (auto* leaf = dynamic_cast<CVeyLeafStruct*>(&s))
        leaf->ReleaseUnattachedBytes();
    if (CVeyStructList* children = s.GetChildStructs())
        for (auto& child : *children)
            ReleasePreparedBytes(*child);
}

// A new leaf gets its default bytes now, while the limit allows: the members of an array are
// cloned from it with them. False when it has none.
bool PrepareLeafBytes(CVeyStruct& s, uint64_t& preparedBytes)
{
    auto* leaf = dynamic_cast<CVeyLeafStruct*>(&s);
    const uint64_t size = static_cast<uint64_t>(std::max<int32_t>(s.GetAddressRange().GetSize(), 0));
    if (!leaf || preparedBytes + size > kMaxModelBytes || !leaf->PrepareDefaultBytes())
        return false;
    preparedBytes += size;
    return true;
}
}

void SplitArrayAddresses(const CVeyElementDefinition& type, CVeyElementDefinition& instance,
                         std::vector<std::string>& extraAddresses)
{
    std::string key = "address";
    if (const std::string* typeAddress = type.FindLast("address"))
        if (!typeAddress->empty() && (*typeAddress)[0] == '$')
            key = typeAddress->substr(1);
    bool first = true;
    auto& attributes = instance.GetAttributes();
    for (auto it = attributes.begin(); it != attributes.end();)
    {
        if (it->first != key)
            ++it;
        else if (first)
        {
            first = false;
            ++it;
        }
        else
        {
            extraAddresses.push_back(it->second);
            it = attributes.erase(it);
        }
    }
}

// How many structs and values the root definitions make, arrays expanded, counted from the
// definitions alone so that an oversized model is refused before anything is allocated. A type's
// count is worked out once. Missing types count as nothing; a type that contains itself or nests
// too deeply makes the whole count 0: creation fails on it and reports it. The result stops just
// past kMaxModelElements. `graph` is given the types it walks.
static uint64_t CountModelElements(const CStructTypeIndex& types, const CVeyElementDefinitions& roots,
                                   CTypeGraph& graph)
{
    constexpr uint64_t tooMany = kMaxModelElements + 1;
    const auto multiply = [](uint64_t a, uint64_t b) { return b != 0 && a > tooMany / b ? tooMany : a * b; };
    // How many array members a value element stands for: one per address.
    const auto valueMembers = [](const CVeyElementDefinition& value) {
        return std::max<uint64_t>(value.CountAddresses(), 1);
    };
    // How many array members an instance stands for: one per address, under the type's own key.
    const auto members = [](const CVeyElementDefinition* type, const CVeyElementDefinition& instance) {
        std::string_view key = "address";
        if (const std::string* typeAddress = type->FindLast("address"))
            if (!typeAddress->empty() && (*typeAddress)[0] == '$')
                key = std::string_view(*typeAddress).substr(1);
        uint64_t count = 0;
        for (const auto& attribute : instance.GetAttributes())
            count += std::string_view(attribute.first) == key;
        return std::max<uint64_t>(count, 1);
    };
    // Each type's count by its position, worked out once: a script has types by the thousand.
    constexpr uint64_t kNotCounted = ~uint64_t(0);
    std::vector<uint64_t> perType(types.GetTypeCount(), kNotCounted);
    std::vector<const CVeyTypeDefinition*> chain;
    // Once set, nothing more is counted: without it a loop of branching types would be walked
    // along every one of its paths.
    bool broken = false;
    // One instance of `type`: itself, its values and its child structs.
    std::function<uint64_t(const CVeyTypeDefinition&)> countType = [&](const CVeyTypeDefinition& type) -> uint64_t {
        const size_t position = types.GetPosition(type);
        uint64_t& known = perType[position];
        if (known != kNotCounted)
            return known;
        if (broken || chain.size() >= kMaxStructNesting || std::find(chain.begin(), chain.end(), &type) != chain.end())
        {
            broken = true;
            return 0;
        }
        chain.push_back(&type);
        uint64_t count = 1;
        uint64_t leafMembers = 0;
        if (!type.GetLeafMembers(leafMembers))
            for (const CVeyElementDefinition& value : type.GetLeafChildren())
                leafMembers += valueMembers(value);
        count += std::min(leafMembers, tooMany);
        // The child types are all found before any is counted, so that they lie together in the
        // graph.
        const size_t first = graph.childTypes.size();
        for (const CVeyElementDefinition& child : type.GetStructuralChildren())
        {
            const CVeyTypeDefinition* childType = types.Find(child.GetTypeName());
            graph.childTypes.push_back(childType ? types.GetPosition(*childType) : CTypeGraph::kNoType);
        }
        graph.children[position] = {first, graph.childTypes.size()};
        size_t next = first;
        for (const CVeyElementDefinition& child : type.GetStructuralChildren())
        {
            if (const size_t childPosition = graph.childTypes[next++]; childPosition != CTypeGraph::kNoType)
            {
                const CVeyTypeDefinition& childType = types.GetType(childPosition);
                count += multiply(members(&childType, child), countType(childType));
            }
            count = std::min(count, tooMany);
        }
        graph.order.push_back(position);
        chain.pop_back();
        known = count;   // the vector is never resized: the reference still holds
        return count;
    };
    uint64_t total = 0;
    for (const CVeyElementDefinition& root : roots)
    {
        const CVeyTypeDefinition* type = types.Find(root.GetTypeName());
        graph.rootTypes.push_back(type ? types.GetPosition(*type) : CTypeGraph::kNoType);
        if (type)
            total = std::min(total + multiply(members(type, root), countType(*type)), tooMany);
    }
    graph.complete = !broken;
    return broken ? 0 : total;
}

void ReportUnknownAttributes(const CVeyElementDefinition::CAttributes& attributes, const char* kindWord,
                             const std::string& name)
{
    GT::CTraceTextOut& out = GetTraceTextOut();
    out.Printf("%s contains unknown tags. : %s : ", kindWord, name.c_str());
    for (const auto& attribute : attributes)
        out.Printf("%s, ", attribute.first.c_str());
    out.Printf("\n");
}

bool CVeyStruct::LoadAttributes(CVeyElementDefinition::CAttributes& attributes, int32_t defaultAddress,
                                int32_t defaultSize)
{
    CVeyStructDefinition definition;
    definition.name = GetName();
    int32_t address = defaultAddress;
    int32_t size = defaultSize;
    for (auto it = attributes.begin(); it != attributes.end();)
    {
        const std::string_view key = it->first;
        if (key == "name")
            definition.name = it->second;
        else if (key == "address")
        {
            if (!CVeyAddress::ParseText(it->second, address))
            {
                GetTraceTextOut().Printf("Struct address is invalid. : %s : %s\n", definition.name.c_str(),
                                         it->second.c_str());
                return false;
            }
        }
        else if (key == "size")
        {
            if (!CVeyAddress::ParseText(it->second, size))
            {
                GetTraceTextOut().Printf("Struct size is invalid. : %s : %s\n", definition.name.c_str(),
                                         it->second.c_str());
                return false;
            }
        }
        else
        {
            ++it;
            continue;
        }
        it = attributes.erase(it);
    }
    if (GetKind() == kLeaf && size > kMaxLeafSize)
    {
        GetTraceTextOut().Printf("Struct size is invalid. : %s : %08X\n", definition.name.c_str(),
                                 static_cast<unsigned>(size));
        return false;
    }
    // A default address is the end of the previous sibling: a chain of large siblings could run
    // past the 28-bit address space (and 32 bits), where no struct can ever be attached.
    if (static_cast<int64_t>(address) + size > kVeyAddressLimit)
    {
        GetTraceTextOut().Printf("Struct address is invalid. : %s : %08X\n", definition.name.c_str(),
                                 static_cast<unsigned>(address));
        return false;
    }
    definition.range = CVeyAddressRange(address, address + size);
    NoteTreeChanged();
    m_definition = CVeyBufferManager::GetInstance().InternStructDefinition(definition);
    return true;
}

bool CVeyBufferManager::ConvertStruct(int kind, const CVeyElementDefinition& element, CVeyStructList& output,
                                      int32_t defaultAddress)
{
    CConversion conversion(CVeyScriptDefinitions::GetInstance().GetBufferGroup().structTypes);
    return ConvertStruct(kind, element, output, defaultAddress, conversion);
}

bool CVeyBufferManager::ConvertStruct(int kind, CVeyElementDefinition element, CVeyStructList& output,
                                      int32_t defaultAddress, CConversion& conversion)
{
    GT::CTraceTextOut& trace = GetTraceTextOut();
    const CVeyTypeDefinition* found = conversion.FindType(element.GetTypeName());
    if (!found)
    {
        trace.Printf("Unable to find struct type definition. : %s\n", element.GetTypeName().c_str());
        return false;
    }
    // A type that contains itself, directly or through others, would never finish.
    if (std::find(conversion.chain.begin(), conversion.chain.end(), found) != conversion.chain.end())
    {
        trace.Printf("Struct type contains itself. : %s\n", found->GetTypeName().c_str());
        return false;
    }
    if (conversion.chain.size() >= kMaxStructNesting)
    {
        trace.Printf("Struct type is nested too deeply. : %s\n", found->GetTypeName().c_str());
        return false;
    }
    std::unique_ptr<CVeyStruct> s = CreateStruct(kind);
    if (!s)
        return false;
    // Only the type's own attributes take this instance's macros; its children are read as they
    // are, so they are not copied with them.
    const CVeyTypeDefinition& type = *found;
    CVeyElementDefinition::CAttributes typeAttributes = type.GetAttributes();
    CVeyElementDefinition& instance = element;
    std::vector<std::string> extraAddresses;
    SplitArrayAddresses(type, instance, extraAddresses);
    if (!VeyResolveMacros(instance.GetAttributes(), typeAttributes))
    {
        trace.Printf("Unable to resolve macros. : %s\n", element.GetTypeName().c_str());
        return false;
    }
    std::string baseName;
    if (std::string* name = FindLastAttribute(typeAttributes, "name"))
    {
        baseName = *name;
        if (!extraAddresses.empty())
            *name += "[0]";
    }

    const uint64_t leafBytesBefore = conversion.leafBytes;
    conversion.chain.push_back(found);
    const bool converted = ConvertChildStructs(*s, type, instance, conversion);
    conversion.chain.pop_back();
    int32_t valuesEnd = 0;
    if (!converted || !ConvertChildValues(*s, type, instance, conversion, valuesEnd))
        return false;
    conversion.Converted(type);

    // A leaf's size is where its values end, found while they were added: its values are not
    // read again for it.
    const int32_t defaultSize = s->GetChildStructs() ? s->GetChildrenEnd() : valuesEnd;
    // The other members of an array start from the same attributes; a single struct, the usual
    // case, takes them as they are.
    const CVeyElementDefinition::CAttributes memberAttributes =
        extraAddresses.empty() ? CVeyElementDefinition::CAttributes() : typeAttributes;
    CVeyElementDefinition::CAttributes& attributes = typeAttributes;
    if (!s->LoadAttributes(attributes, defaultAddress, defaultSize))
    {
        trace.Printf("Unable convert struct from element definitions. : %s\n", type.GetTypeName().c_str());
        return false;
    }
    if (!attributes.empty())
    {
        ReportUnknownAttributes(attributes, "Struct type", type.GetTypeName());
        return false;
    }
    if (kind == CVeyStruct::kLeaf)
    {
        conversion.leafBytes += static_cast<uint64_t>(std::max<int32_t>(s->GetAddressRange().GetSize(), 0));
        if (!PrepareLeafBytes(*s, conversion.preparedBytes))
            conversion.leavesWithoutDefaults = true;
    }
    CVeyStruct& first = *s;
    output.push_back(std::move(s));
    // Every member is a copy of the first, leaves of the same sizes.
    const uint64_t firstLeafBytes = conversion.leafBytes - leafBytesBefore;

    // The members that fit under the limit are copied with their bytes. Past it the first member
    // gives its bytes back, so that the clones made from it neither count nor copy any: Attach
    // makes them all.
    const uint64_t memberBytes = extraAddresses.empty() ? 0 : CountPreparedBytes(first);
    size_t withBytes = extraAddresses.size();
    if (memberBytes != 0)
    {
        const uint64_t room = kMaxModelBytes - std::min(conversion.preparedBytes, kMaxModelBytes);
        withBytes = static_cast<size_t>(std::min<uint64_t>(withBytes, room / memberBytes));
    }
    CVeyStructList members = VeyCloneStructs(first, withBytes);
    conversion.preparedBytes += withBytes * memberBytes;
    if (withBytes < extraAddresses.size())
    {
        conversion.leavesWithoutDefaults = true;
        ReleasePreparedBytes(first);
        CVeyStructList rest = VeyCloneStructs(first, extraAddresses.size() - withBytes);
        std::move(rest.begin(), rest.end(), std::back_inserter(members));
    }
    for (size_t i = 0; i < extraAddresses.size(); ++i)
    {
        std::unique_ptr<CVeyStruct> member = std::move(members[i]);
        CVeyElementDefinition::CAttributes own = memberAttributes;
        const std::string name = MakeArrayElementName(baseName, static_cast<int>(i + 1));
        if (std::string* nameValue = FindLastAttribute(own, "name"))
            *nameValue = name;
        else
            own.emplace_back("name", name);
        if (std::string* address = FindLastAttribute(own, "address"))
            *address = extraAddresses[i];
        else
            own.emplace_back("address", extraAddresses[i]);
        if (!member->LoadAttributes(own, defaultAddress, defaultSize))
        {
            trace.Printf("Unable convert struct from element definitions. : %s\n", type.GetTypeName().c_str());
            return false;
        }
        conversion.leafBytes += firstLeafBytes;
        output.push_back(std::move(member));
    }
    return true;
}

bool CVeyBufferManager::ConvertChildStructs(CVeyStruct& s, const CVeyTypeDefinition& type,
                                            const CVeyElementDefinition& element, CConversion& conversion)
{
    GT::CTraceTextOut& trace = GetTraceTextOut();
    CVeyStructList* children = s.GetChildStructs();
    for (const CVeyElementDefinition& childDefinition : type.GetStructuralChildren())
    {
        CVeyElementDefinition child = childDefinition;
        if (!VeyResolveMacros(element.GetAttributes(), child.GetAttributes()))
        {
            trace.Printf("Unable to resolve macros. : %s\n", element.GetTypeName().c_str());
            return false;
        }
        if (!children)
        {
            trace.Printf("Struct type can not have both structs and values. : %s\n", type.GetTypeName().c_str());
            return false;
        }
        const CVeyTypeDefinition* childType = conversion.FindType(child.GetTypeName());
        const int kind = childType && !childType->GetLeafChildren().empty() ? CVeyStruct::kLeaf : CVeyStruct::kNode;
        const int32_t defaultAddress = children->empty() ? 0 : children->back()->GetAddressRange().end;
        CVeyStructList converted;
        if (!ConvertStruct(kind, std::move(child), converted, defaultAddress, conversion))
        {
            trace.Printf("Unable to convert child struct definition : %s\n", childDefinition.GetTypeName().c_str());
            return false;
        }
        for (auto& member : converted)
            s.AddChild(std::move(member));
    }
    return true;
}

bool CVeyBufferManager::ConvertChildValues(CVeyStruct& s, const CVeyTypeDefinition& type,
                                           const CVeyElementDefinition& element, CConversion& conversion,
                                           int32_t& valuesEnd)
{
    // One value per element at least: the list is not grown again and again.
    CVeyLeafValues* const values = s.GetValues();
    if (values)
        values->reserve(values->size() + type.GetLeafChildren().size());
    // A leaf takes its declared values without a virtual call each, and its new layout once.
    CVeyLeafStruct* const leaf = values ? dynamic_cast<CVeyLeafStruct*>(&s) : nullptr;
    if (leaf)
        leaf->StartValueRun();
    // The end of the last value, the next one's default address: kept here rather than read back
    // through the last record and its definition for every value.
    int32_t defaultAddress = !values || values->empty() ? 0 : values->back().CVeyValue::GetAddressRange().end;
    // The list holds plain CVeyValue records: their ranges are read without a virtual call.
    int32_t end = 0;
    if (values)
        for (const CVeyValue& value : *values)
            end = std::max(end, value.CVeyValue::GetAddressRange().end);
    bool converted = true;
    for (const CVeyElementDefinition& valueDefinition : type.GetLeafChildren())
    {
        // Most value elements name no macro and have one address: they are read as the type holds
        // them, without a copy, and declare what the same element declared before at the same
        // default address. That is the usual way through here, and it builds nothing.
        uint64_t key = 0;
        bool asWritten = false;
        const CVeyValueDefinition* declared = nullptr;
        if (const CVeyElementDefinition::CPackedAttributes* packed = valueDefinition.GetPacked())
        {
            const std::string& typeName = valueDefinition.GetTypeName();
            key = CValueDeclarations::MakePackedKey(*packed, typeName.size(), defaultAddress);
            asWritten = CValueDeclarations::IsAsWritten(*packed);
            if (asWritten && values)
                declared = conversion.values.FindPacked(key, *packed, typeName, defaultAddress);
        }
        else
        {
            asWritten = CValueDeclarations::MakeKey(valueDefinition, defaultAddress, key);
            if (asWritten && values)
                declared = conversion.values.Find(key, valueDefinition, defaultAddress);
        }
        if (declared)
        {
            if (leaf ? !leaf->AddValueInRun(declared) : !s.AddValue(declared))
            {
                converted = false;
                break;
            }
            defaultAddress = declared->range.end;
            end = std::max(end, defaultAddress);
            continue;
        }
        const size_t before = values ? values->size() : 0;
        if (!DeclareChildValue(s, type, element, valueDefinition, defaultAddress, asWritten ? &key : nullptr,
                               conversion))
        {
            converted = false;
            break;
        }
        for (size_t i = before; i < values->size(); ++i)
            end = std::max(end, (*values)[i].CVeyValue::GetAddressRange().end);
        defaultAddress = values->back().CVeyValue::GetAddressRange().end;
    }
    if (leaf)
        leaf->EndValueRun();
    valuesEnd = end;
    return converted;
}

bool CVeyBufferManager::DeclareChildValue(CVeyStruct& s, const CVeyTypeDefinition& type,
                                          const CVeyElementDefinition& element,
                                          const CVeyElementDefinition& valueDefinition, int32_t defaultAddress,
                                          const uint64_t* key, CConversion& conversion)
{
    GT::CTraceTextOut& trace = GetTraceTextOut();
    const CVeyElementDefinition* value = &valueDefinition;
    CVeyElementDefinition resolved;
    std::vector<std::string> extraAddresses;
    std::string baseName;
    if (!key)
    {
        resolved = valueDefinition;
        if (!VeyResolveMacros(element.GetAttributes(), resolved.GetAttributes()))
        {
            trace.Printf("Unable to resolve macros. : %s\n", element.GetTypeName().c_str());
            return false;
        }
        static const CVeyElementDefinition kNoType;
        SplitArrayAddresses(kNoType, resolved, extraAddresses);
        if (std::string* name = FindLastAttribute(resolved.GetAttributes(), "name"))
        {
            baseName = *name;
            if (!extraAddresses.empty())
                *name += "[0]";
        }
        value = &resolved;
    }
    if (!s.GetValues())
    {
        trace.Printf("Root struct or node struct can not have child values. : %s\n", type.GetTypeName().c_str());
        return false;
    }
    CVeyValue* added = s.AddValue(nullptr);
    size_t unknown = 0;
    if (!added->LoadDefinition(value->GetTypeName(), value->GetAttributes(), defaultAddress, unknown))
    {
        trace.Printf("Unable convert child values from element definitions. : %s\n", value->GetTypeName().c_str());
        return false;
    }
    if (unknown != 0)
    {
        ReportUnknownAttributes(CVeyValue::GetUnknownAttributes(value->GetAttributes()), "Value", value->GetTypeName());
        return false;
    }
    // The pooled record stays where it is while values are added.
    const CVeyValueDefinition& first = *added->GetDefinition();
    if (key && conversion.values.Add(*key, valueDefinition, defaultAddress, &first))
        conversion.Keep(type);
    for (size_t i = 0; i < extraAddresses.size(); ++i)
    {
        CVeyValueDefinition member = first;
        member.name = MakeArrayElementName(baseName, static_cast<int>(i + 1));
        int32_t begin = 0;
        if (!CVeyAddress::ParseText(extraAddresses[i], begin))
        {
            trace.Printf("Value address is invalid. : %s : %s\n", member.name.c_str(), extraAddresses[i].c_str());
            trace.Printf("Unable convert child values from element definitions. : %s\n", value->GetTypeName().c_str());
            return false;
        }
        member.range = CVeyAddressRange(begin, begin + first.range.GetSize());
        s.AddValue(InternValueDefinition(member));
    }
    return true;
}

bool CVeyBufferManager::CreateMidiStruct(const CVeyElementDefinition& definition)
{
    GT::CTraceTextOut& trace = GetTraceTextOut();
    std::unique_ptr<CVeyStruct> midiStruct = CreateStruct(CVeyStruct::kMidi);
    if (!midiStruct)
    {
        trace.Printf("Unable to convert MIDI struct definition %s to MIDI struct.\n", definition.GetTypeName().c_str());
        return false;
    }
    CVeyStruct& created = *midiStruct;
    AddMidiStruct(std::move(midiStruct));
    CVeyElementDefinition::CAttributes attributes = definition.GetAttributes();
    if (!created.LoadAttributes(attributes, 0, 0))
    {
        trace.Printf("Unable to convert MIDI struct definition %s to MIDI struct.\n", definition.GetTypeName().c_str());
        return false;
    }
    if (!created.Attach(nullptr))
    {
        trace.Printf("Unable to create MIDI struct %s.\n", created.GetName().c_str());
        return false;
    }
    if (!attributes.empty())
    {
        ReportUnknownAttributes(attributes, "MIDI", created.GetName());
        return false;
    }
    return true;
}

bool CVeyBufferManager::CreateStructs()
{
    GT::CTraceTextOut& trace = GetTraceTextOut();
    CVeyScriptDefinitions::CBufferGroup& definitions = CVeyScriptDefinitions::GetInstance().GetBufferGroup();
    CConversion conversion(definitions.structTypes);
    CTypeGraph graph(definitions.structTypes.size());
    const uint64_t rootElements = CountModelElements(conversion.index, definitions.rootStructs, graph);
    if (rootElements > kMaxModelElements)
    {
        trace.Printf("Root structs are too large: more than %llu structs and values.\n",
                     static_cast<unsigned long long>(kMaxModelElements));
        return false;
    }
    // Each MIDI struct holds its channels' values whatever its element says: a short line of
    // script stands for thousands of values, counted in the same limit.
    const uint64_t midiEach = VeyMidiStructElements();
    const uint64_t room = kMaxModelElements - rootElements;
    if (midiEach != 0 && definitions.midiStructs.size() > room / midiEach)
    {
        trace.Printf("Root structs and MIDI structs are too large: more than %llu structs and values.\n",
                     static_cast<unsigned long long>(kMaxModelElements));
        return false;
    }
    // Each struct type and root declares about one struct record, and a leaf type a value record
    // or so of its own: room for them up front spares the pools growing again and again.
    const size_t typesAndRoots = definitions.structTypes.size() + definitions.rootStructs.size();
    m_structDefinitions.reserve(m_structDefinitions.size() + typesAndRoots);
    m_valueDefinitions.reserve(m_valueDefinitions.size() + definitions.structTypes.size());
    // The values declared: about one of its own for each type that holds values, and the few
    // that types share.
    const size_t typesWithValues = static_cast<size_t>(
        std::count_if(definitions.structTypes.begin(), definitions.structTypes.end(),
                      [](const CVeyTypeDefinition& type) { return !type.GetLeafChildren().empty(); }));
    conversion.values.Reserve(typesWithValues + 64);
    conversion.FreeValueElementsAfterUse(definitions.structTypes, graph);
    // The leaves' bytes are only allocated when a root is attached: they are counted first.
    for (const CVeyElementDefinition& definition : definitions.rootStructs)
    {
        CVeyStructList converted;
        if (!ConvertStruct(CVeyStruct::kRoot, definition, converted, 0, conversion))
        {
            trace.Printf("Unable to convert root struct definition %s to root struct.\n",
                         definition.GetTypeName().c_str());
            return false;
        }
        if (conversion.leafBytes > kMaxModelBytes)
        {
            trace.Printf("Root structs are too large: more than %llu bytes of data.\n",
                         static_cast<unsigned long long>(kMaxModelBytes));
            return false;
        }
        for (auto& root : converted)
        {
            CVeyStruct& added = *root;
            AddRootStruct(std::move(root));
            if (!added.Attach(nullptr))
            {
                trace.Printf("Unable to create root struct %s.\n", added.GetName().c_str());
                return false;
            }
            if (conversion.leavesWithoutDefaults)
                WriteNewStructDefaults(added);
        }
    }
    for (const CVeyElementDefinition& definition : definitions.midiStructs)
        if (!CreateMidiStruct(definition))
            return false;
    definitions.Clear();
    return true;
}

void CVeyBufferManager::RegisterManagerStep()
{
    VeySetManagerStep(
        EVeyManager::kBuffer, [] { return GetInstance().CreateStructs(); }, [] { GetInstance().Clear(); });
}
