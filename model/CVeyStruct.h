#pragma once
// The struct tree: root structs per memory area, node structs that group structs, and leaf structs
// that own one block of bytes and the values mapped onto it.
#include "model/CVeyBuffer.h"
#include "model/CVeyLeafBytes.h"
#include "model/CVeyModelMemory.h"
#include "model/CVeyValue.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IVeyTransmitter;

// Shared, pooled by the buffer manager: one record per distinct (name, begin, end).
struct CVeyStructDefinition
{
    std::string name;
    CVeyAddressRange range;

    bool operator<(const CVeyStructDefinition& other) const;
    bool operator==(const CVeyStructDefinition& other) const;
    // For the pool: a hash of all three.
    struct CHash
    {
        size_t operator()(const CVeyStructDefinition& definition) const;
    };
};

using CVeyStructList = std::vector<std::unique_ptr<CVeyStruct>>;

class CVeyStruct : public CVeyBuffer
{
public:
    enum Kind { kRoot = 0, kNode = 1, kLeaf = 2, kMidi = 3 };

    virtual ~CVeyStruct();

    const std::string& GetName() const override { return m_definition->name; }
    const CVeyAddressRange& GetAddressRange() const override { return m_definition->range; }

    virtual int GetKind() const = 0;
    // None (null) where the table of the struct kinds says so.
    virtual const CVeyStructList* GetChildStructs() const { return nullptr; }
    virtual CVeyStructList* GetChildStructs() { return nullptr; }
    // The list is grown through AddValue only; its values may be changed, never their records.
    virtual const CVeyLeafValues* GetValues() const { return nullptr; }
    virtual CVeyLeafValues* GetValues() { return nullptr; }
    virtual const CVeyLeafBytes* GetData() const { return nullptr; }
    virtual CVeyLeafBytes* GetData() { return nullptr; }
    // `range` in the parent's coordinates (absolute for a root); `bytes` holds exactly its bytes.
    virtual bool WriteData(const CVeyAddressRange& range, const uint8_t* bytes,
                           std::vector<CVeyValue*>& changedValues) = 0;
    // The value at `path` below this struct, its first component the struct's own name.
    virtual bool FindValue(std::string_view path, CVeyValue*& value) = 0;
    virtual bool FindStruct(const std::string& path, CVeyStruct*& found) = 0;
    virtual bool Transmit() = 0;
    // Usable only after Attach, which re-points parents and byte pointers to the clone.
    virtual std::unique_ptr<CVeyStruct> Clone() const = 0;
    // Structs that give the same number here hold values of the same records in the same order;
    // 0 when the struct does not say (compare the values themselves).
    virtual uint64_t GetValueLayout() const { return 0; }
    // True, once, when the struct's bytes were given its values' defaults before it was first
    // attached (see CVeyLeafStruct::PrepareDefaultBytes) and nothing has asked since.
    virtual bool TakePreparedDefaults() { return false; }

    // Building. A root or node takes child structs, a leaf takes values; the others refuse.
    virtual bool AddChild(std::unique_ptr<CVeyStruct> child);
    virtual CVeyValue* AddValue(const CVeyValueDefinition* definition);

    const CVeyStructDefinition* GetDefinition() const { return m_definition; }
    void SetDefinition(const CVeyStructDefinition* definition);
    // Points the struct at the pooled record with its name and `range`; the record it pointed at
    // (shared with other structs) is left as it was. A struct with data keeps its size: false when
    // `range` has another size.
    bool SetAddressRange(const CVeyAddressRange& range);

    // "name", "address", "size" out of `attributes` (blank-separated hex bytes). Default size: the
    // caller's. Writes the diagnostic line and returns false on a bad address or size.
    bool LoadAttributes(CVeyElementDefinition::CAttributes& attributes, int32_t defaultAddress, int32_t defaultSize);
    // The largest end among the child structs or values (0 when there are none).
    int32_t GetChildrenEnd() const;

    // The root struct above this struct (null when the top is not a root) and this struct's
    // absolute begin: walked up once, then kept until the tree next changes. A changed value
    // asks on every send.
    // Inline, as a changed value asks twice (marked changed, then sent).
    CVeyRootStruct* GetCachedRootAndBegin(uint32_t& absoluteBegin) const
    {
        if (m_cachedTree != s_treeChanges.load(std::memory_order_relaxed))
            FindRootAgain();
        absoluteBegin = m_cachedBegin;
        return m_cachedRoot;
    }
    // The same answer only while it is kept and current: false, with nothing walked, after a
    // change of the tree. For the ways of a turned knob, which walk out of their way, so that their
    // usual path makes no call and saves no registers.
    bool GetCurrentRootAndBegin(CVeyRootStruct*& root, uint32_t& absoluteBegin) const
    {
        if (m_cachedTree != s_treeChanges.load(std::memory_order_relaxed))
            return false;
        root = m_cachedRoot;
        absoluteBegin = m_cachedBegin;
        return true;
    }
    // Every change of a parent or a range goes through here, so no kept root or begin outlives it.
    static void NoteTreeChanged();

    // Counts the writes into the struct's bytes (only a leaf has any), wrapping. Every way to
    // change them counts: the values' setters, WriteData, and handing out the bytes writable
    // (non-const GetData, CVeyValue::GetBytesToWrite), whose caller writes before the next flush.
    // Whoever wrote last can tell from an unchanged count that nobody else wrote since.
    uint32_t GetByteWrites() const { return m_byteWrites; }
    void NoteByteWrite() { ++m_byteWrites; }

protected:
    CVeyStruct();
    bool AttachToParent(CVeyStruct* parent);
    // NoteTreeChanged for a struct attached to its parent: while a root attaches its tree, the
    // root notes the change once for all of them when it is done (a locked add each for a tree of
    // ten thousand leaves costs more than attaching them), and nothing reads a kept root between.
    static void NoteAttached();

    const CVeyStructDefinition* m_definition;

private:
    // Walks up to the root and keeps the answer with the tree's change count.
    void FindRootAgain() const;

    // Counts the changes of parents and ranges anywhere; starts above the 0 of a struct never asked.
    static std::atomic<uint64_t> s_treeChanges;
    mutable uint64_t m_cachedTree = 0;   // the tree's change count the two below were found at
    mutable CVeyRootStruct* m_cachedRoot = nullptr;
    mutable uint32_t m_cachedBegin = 0;
    uint32_t m_byteWrites = 0;
};

void CVeyValue::NoteByteWrite()
{
    // A value with bytes has the leaf they belong to as its parent.
    if (m_parent)
        m_parent->NoteByteWrite();
}

uint8_t* CVeyValue::GetBytesToWrite()
{
    NoteByteWrite();
    return m_bytes;
}

// Root or node: owns child structs.
class AVeyParentStruct : public CVeyStruct
{
public:
    const CVeyStructList* GetChildStructs() const override { return &m_children; }
    CVeyStructList* GetChildStructs() override { return &m_children; }
    bool WriteData(const CVeyAddressRange& range, const uint8_t* bytes,
                   std::vector<CVeyValue*>& changedValues) override;
    bool FindValue(std::string_view path, CVeyValue*& value) override;
    bool FindStruct(const std::string& path, CVeyStruct*& found) override;
    bool Transmit() override;
    bool AddChild(std::unique_ptr<CVeyStruct> child) override;
    void DumpContents(GT::ATextOut& out) const override;
    void DumpAbsoluteNames(GT::ATextOut& out) const override;

protected:
    bool AttachChildren();
    void CloneChildrenInto(AVeyParentStruct& target) const;

    CVeyStructList m_children;
};

class CVeyRootStruct : public AVeyParentStruct
{
public:
    int GetKind() const override { return kRoot; }
    CVeyStruct* GetParent() const override { return nullptr; }
    bool Attach(CVeyStruct* parent) override;
    std::unique_ptr<CVeyStruct> Clone() const override;

    // Writes a received data-set message's data at the address its address bytes pack to.
    // Changed values go to CVeyBufferManager::OnValuesReceived. False when nothing was written.
    virtual bool ReceiveDt1(const uint8_t* addressBytes, size_t addressSize, const uint8_t* data, size_t size);
    bool ReceiveDt1(const std::vector<uint8_t>& addressBytes, const std::vector<uint8_t>& data)
    {
        return ReceiveDt1(addressBytes.data(), addressBytes.size(), data.data(), data.size());
    }

    // Binds the MIDI output that sends this root's leaves and values (null unbinds). Refused with
    // a diagnostic line when a leaf could not go out as one message through that output.
    bool SetMidiOut(IVeyTransmitter* midiOut);
    IVeyTransmitter* GetMidiOut() const { return m_midiOut; }

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

protected:
    void CopyRootFields(const CVeyRootStruct& source);

private:
    IVeyTransmitter* m_midiOut = nullptr;
    bool m_modified = false;
    // The storage of the last received block's list of changed values, kept for the next block.
    std::vector<CVeyValue*> m_receivedValues;
};

class CVeyNodeStruct : public AVeyParentStruct
{
public:
    int GetKind() const override { return kNode; }
    CVeyStruct* GetParent() const override { return m_parent; }
    bool Attach(CVeyStruct* parent) override;
    std::unique_ptr<CVeyStruct> Clone() const override;

private:
    friend CVeyStructList VeyCloneStructs(const CVeyStruct& source, size_t count);

    CVeyStruct* m_parent = nullptr;
};

// `count` copies of `source`, each as its Clone makes it. The copies of a node are made child by
// child, every child copied `count` times while it is at hand: an array of large members is
// copied in a fraction of the time it takes member by member.
CVeyStructList VeyCloneStructs(const CVeyStruct& source, size_t count);

class CVeyLeafStruct : public CVeyStruct
{
public:
    // A model has thousands of leaves: they come from the model's blocks, as their values do.
    static void* operator new(size_t size) { return VeyModelMemory::Allocate(size); }
    static void operator delete(void* p) noexcept { VeyModelMemory::Free(p); }

    CVeyLeafStruct() = default;

    int GetKind() const override { return kLeaf; }
    CVeyStruct* GetParent() const override { return m_parent; }
    bool Attach(CVeyStruct* parent) override;
    const CVeyLeafValues* GetValues() const override { return &m_values; }
    CVeyLeafValues* GetValues() override { return &m_values; }
    const CVeyLeafBytes* GetData() const override { return &m_data; }
    // Counted as a write: the caller may write through it.
    CVeyLeafBytes* GetData() override
    {
        NoteByteWrite();
        return &m_data;
    }
    bool WriteData(const CVeyAddressRange& range, const uint8_t* bytes,
                   std::vector<CVeyValue*>& changedValues) override;
    bool FindValue(std::string_view path, CVeyValue*& value) override;
    bool FindStruct(const std::string& path, CVeyStruct*& found) override;
    bool Transmit() override;
    std::unique_ptr<CVeyStruct> Clone() const override;
    // In line: the struct creation adds a new leaf's values one after another through a
    // CVeyLeafStruct, without a virtual call each.
    CVeyValue* AddValue(const CVeyValueDefinition* definition) override
    {
        // Values are pointed at from outside once the leaf is attached; the list must not move.
        if (m_attached)
            return nullptr;
        m_layout = NewLayout();
        m_bound = false;
        m_preparedDefaults = false;
        return &m_values.emplace_back(definition);
    }
    // AddValue for a run of values the struct creation adds to a new leaf, one after another:
    // StartValueRun before the first, AddValueInRun for each (false once the leaf is attached),
    // EndValueRun after the last, which gives the leaf its new layout once for the whole run.
    void StartValueRun()
    {
        m_bound = false;
        m_preparedDefaults = false;
    }
    bool AddValueInRun(const CVeyValueDefinition* definition)
    {
        if (m_attached)
            return false;
        m_values.emplace_back(definition);
        return true;
    }
    void EndValueRun() { m_layout = NewLayout(); }
    uint64_t GetValueLayout() const override { return m_layout; }
    bool TakePreparedDefaults() override;
    void DumpContents(GT::ATextOut& out) const override;
    void DumpAbsoluteNames(GT::ATextOut& out) const override;

    // Before the first Attach: gives the leaf its bytes holding its values' defaults, with the
    // values pointing into them, so that clones copy both in one pass and Attach has nothing left
    // to do for their values. False, the leaf and its values left without bytes, when the leaf has
    // bytes already or a value does not fit (Attach reports it).
    bool PrepareDefaultBytes();
    // Gives back bytes taken before the first Attach; Attach makes them anew.
    void ReleaseUnattachedBytes();

private:
    // A clone's start: `source`'s record, parent, layout and bytes, no values yet.
    explicit CVeyLeafStruct(const CVeyLeafStruct* source);
    static uint64_t NewLayout();
    // True when every value has bytes: a write of the whole leaf then changes every value, and
    // they are listed without reading their records. Learnt once for each layout.
    bool EveryValueHasBytes();

    CVeyStruct* m_parent = nullptr;
    bool m_attached = false;
    // Every value points into m_data, at its own place, and fits.
    bool m_bound = false;
    // m_data was given the values' defaults before the first Attach and nothing has asked since.
    bool m_preparedDefaults = false;
    // A new number for every leaf and every value added; a clone keeps its source's. The values
    // of a leaf under construction are only changed through AddValue and the value it returns,
    // before the leaf is cloned.
    uint64_t m_layout = NewLayout();
    // The layout EveryValueHasBytes last looked at (0: none yet), and its answer.
    uint64_t m_checkedLayout = 0;
    bool m_everyValueHasBytes = false;
    // Both are sized while the model is built and never resized after Attach: values, the change
    // list and the views keep plain pointers into them.
    CVeyLeafValues m_values;
    CVeyLeafBytes m_data;
};

// New root (0), node (1), leaf (2) or MIDI struct (3); none for other kinds, and none for 3 until
// the MIDI channel-message struct has installed its creator.
std::unique_ptr<CVeyStruct> CreateStruct(int kind);
using VeyStructCreator = std::unique_ptr<CVeyStruct> (*)();
void VeySetMidiStructCreator(VeyStructCreator creator);

// Every value below `s` back to its default, children first; no handler, nothing marked.
void RevertStructDefaults(CVeyStruct& s);
// The same for a struct just created and attached, whose bytes are still all zero or were
// prepared with the defaults.
void WriteNewStructDefaults(CVeyStruct& s);
// Leaf data in depth-first pre-order (the data file body); false when the stream failed.
bool WriteStructData(const CVeyStruct& s, std::ostream& stream);
// Bytes WriteStructData writes for `s`: the sum of its leaves' sizes.
size_t GetStructDataSize(const CVeyStruct& s);

class CVeyBufferOperation
{
public:
    class IVisitor
    {
    public:
        virtual ~IVisitor() = default;
        virtual void Enter(CVeyStruct& s) = 0;
        virtual void Leave(CVeyStruct& s) = 0;
    };
    static void Walk(CVeyStruct& s, IVisitor& visitor);
};
