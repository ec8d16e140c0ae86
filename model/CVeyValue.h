#pragma once
// One parameter: a named stretch of a leaf's bytes with an encoding, a range, a default and an
// optional number table.
#include "model/CVeyBuffer.h"
#include "model/CVeyElementDefinition.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

class IVeyNumberTable;
class CVeyLeafValues;
class CVeyStruct;

// Shared, pooled by the buffer manager: one record per distinct combination of all fields.
class CVeyValueDefinition
{
public:
    enum Encoding
    {
        kInt1x7 = 0, kInt2x7 = 1, kInt3x7 = 2, kInt5x7 = 3,
        kInt2x4 = 4, kInt3x4 = 5, kInt4x4 = 6, kString = 7, kArray = 8, kUnknown = 9
    };

    std::string name;
    CVeyAddressRange range;          // relative to the leaf's begin
    int32_t encoding = kInt1x7;
    int32_t min = 0;
    int32_t max = 127;
    int32_t defaultNumber = 0;
    std::string defaultText;
    const IVeyNumberTable* numberTable = nullptr;

    bool operator<(const CVeyValueDefinition& other) const;
    bool operator==(const CVeyValueDefinition& other) const;
    // For the pool: a hash of every field.
    struct CHash
    {
        size_t operator()(const CVeyValueDefinition& definition) const;
    };

    int32_t GetMin() const { return min; }
    int32_t GetMax() const { return max; }
    int32_t GetEncoding() const { return encoding; }
    const IVeyNumberTable* GetNumberTable() const { return numberTable; }

    // The script's type name ("int1x7" or "" ... "string") to its code; kUnknown otherwise.
    static int32_t GetEncodingCode(const std::string& typeName);
    // Bytes of a number encoding (1, 2, 3, 5, 2, 3, 4); 0 for the others.
    static int32_t GetEncodingSize(int32_t encoding);
    // Added by the "S" form: 64, 128, 2048, 32768 for int1x7, int2x4, int3x4, int4x4; else 0.
    static int32_t GetEncodingCenter(int32_t encoding);
    // "%li%c": a bare number, or a number directly followed by "S" (the center is added).
    static bool ParseNumber(int32_t encoding, const std::string& text, int32_t& number);
    // "a,b", "a,bS", "aS,b", "aS,bS"; a single number is not a range.
    static bool ParseRange(int32_t encoding, const std::string& text, int32_t& min, int32_t& max);

    bool IsNumeric() const { return encoding >= kInt1x7 && encoding <= kInt4x4; }
    // The table's count, else max - min + 1 (saturated at the largest 32-bit number).
    int32_t GetValueCount() const;
    // The table's entry (index clamped into the table), else min + index.
    int32_t IndexToValue(int32_t index) const;
    // The table index of the first equal entry (the count when absent), else number - min.
    int32_t ValueToIndex(int32_t number) const;
    int32_t GetDefaultIndex() const { return ValueToIndex(defaultNumber); }
};

class CVeyValue : public CVeyBuffer
{
public:
    enum Kind { kNumber = 0, kText = 1, kArray = 2 };

    CVeyValue() : m_definition(&s_noDefinition) {}
    // Inline: a leaf is built with one call per value.
    explicit CVeyValue(const CVeyValueDefinition* definition)
        : m_definition(definition ? definition : &s_noDefinition)
    {
    }
    CVeyValue(const CVeyValue&) = default;
    // A copy of `other` for another leaf whose bytes `data` are a copy of `otherData`, the bytes
    // `other` points into: the copy points at the same place in them.
    CVeyValue(const CVeyValue& other, CVeyStruct* leaf, const uint8_t* otherData, uint8_t* data)
        : CVeyBuffer(other), m_parent(leaf), m_bytes(data + (other.m_bytes - otherData)), m_definition(other.m_definition)
    {
    }
    CVeyValue& operator=(const CVeyValue&) = default;
    ~CVeyValue() = default;

    const std::string& GetName() const override { return m_definition->name; }
    const CVeyAddressRange& GetAddressRange() const override { return m_definition->range; }
    CVeyStruct* GetParent() const override { return m_parent; }
    // Points the value at its bytes inside `leaf`; false with a diagnostic line when it does not fit.
    bool Attach(CVeyStruct* leaf) override;
    // Attach for a leaf that already knows its bytes: `size` of them at `data`. Inline, as a
    // model is built with one call per value.
    bool AttachToBytes(CVeyStruct* leaf, uint8_t* data, size_t size)
    {
        m_parent = leaf;
        const CVeyAddressRange& range = m_definition->range;
        if (range.begin < 0 || range.end < range.begin || size < static_cast<size_t>(range.end))
            return RefuseAttach();
        m_bytes = data + range.begin;
        return true;
    }
    // True when both lists hold values of the same records, in the same order.
    static bool SameDefinitions(const CVeyLeafValues& a, const CVeyLeafValues& b);
    void DumpContents(GT::ATextOut& out) const override;
    void DumpAbsoluteNames(GT::ATextOut& out) const override;

    virtual const CVeyValueDefinition* GetDefinition() const { return m_definition; }
    virtual int GetKind() const;
    // Stores the encoding's bytes; no range check, bits that do not fit are dropped.
    virtual void SetNumber(int32_t number);
    virtual void SetNumberClipped(int32_t number);
    virtual int32_t GetNumber() const;
    virtual void SetIndex(int32_t index);
    virtual void SetIndexClipped(int32_t index);
    virtual int32_t GetIndex() const;
    // Copies the characters from the first byte on; never past the value's bytes.
    virtual void SetText(const std::string& text);
    virtual void SetTextClipped(const std::string& text);
    virtual std::string GetText() const;
    virtual void SetArray(const std::vector<int32_t>& numbers);
    virtual std::vector<int32_t> GetArray() const;
    // One data-set message with the value's bytes through its root's MIDI output.
    virtual bool Transmit();
    virtual void RevertToDefault();
    // RevertToDefault as this class does it, without a virtual call on the way: for the records of
    // a leaf's list (CVeyLeafValues), which are all of this class. A new leaf sets its values'
    // defaults by the ten thousand.
    void RevertPlainToDefault();

    // Declares the value from a script value element; see the struct creation for the caller.
    // Recognised attributes are taken out of `attributes`; the caller reports what is left.
    bool LoadDefinition(const std::string& typeName, CVeyElementDefinition::CAttributes& attributes,
                        int32_t defaultAddress);
    // The same without touching the list: `unknown` counts the attributes it did not take.
    bool LoadDefinition(const std::string& typeName, const CVeyElementDefinition::CAttributes& attributes,
                        int32_t defaultAddress, size_t& unknown);
    // The attributes of `attributes` that a value declaration does not take, in order.
    static CVeyElementDefinition::CAttributes GetUnknownAttributes(const CVeyElementDefinition::CAttributes& attributes);

    int32_t GetSize() const { return m_definition->range.GetSize(); }
    const uint8_t* GetBytes() const { return m_bytes; }
    // The same for writing into them, counted as a write of the leaf (CVeyStruct::GetByteWrites):
    // write before the next flush, and keep the pointer no longer. Inline in CVeyStruct.h, where
    // the leaf's count is.
    inline uint8_t* GetBytesToWrite();
    // The number that `bytes` (laid out like this value's) would read as.
    int32_t DecodeNumber(const uint8_t* bytes) const;

private:
    friend class CVeyLeafValues;

    void EncodeNumber(int32_t number, uint8_t* bytes) const;
    // The clipped text's bytes, for SetTextClipped once the value has bytes.
    void StoreClippedText(const std::string& text);
    // Every store into m_bytes comes with this, so that the leaf's write count moves.
    inline void NoteByteWrite();

    // Leaves the value without bytes, after a diagnostic line; false.
    bool RefuseAttach();
    // Transmit's rest once the root and the absolute begin of the value's leaf are known.
    inline bool TransmitThrough(CVeyRootStruct* root, uint32_t leafBegin) const;
    // Transmit after a change of the tree: the leaf's root is found again first.
    bool TransmitAfterTreeChange();

    // What a value made without a definition reads.
    static const CVeyValueDefinition s_noDefinition;

    CVeyStruct* m_parent = nullptr;
    uint8_t* m_bytes = nullptr;
    const CVeyValueDefinition* m_definition;
};

// The values of one leaf, in one run of records from the model's blocks (CVeyModelMemory.h). The
// list is filled while its leaf is built and then stays where it is: values, the change list and
// the views keep plain pointers into it.
class CVeyLeafValues
{
public:
    CVeyLeafValues() = default;
    CVeyLeafValues(const CVeyLeafValues& other) { *this = other; }
    CVeyLeafValues& operator=(const CVeyLeafValues& other);
    ~CVeyLeafValues() { Release(); }

    CVeyValue* begin() { return m_values; }
    CVeyValue* end() { return m_values + m_size; }
    const CVeyValue* begin() const { return m_values; }
    const CVeyValue* end() const { return m_values + m_size; }
    CVeyValue* data() { return m_values; }
    const CVeyValue* data() const { return m_values; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    CVeyValue& operator[](size_t i) { return m_values[i]; }
    const CVeyValue& operator[](size_t i) const { return m_values[i]; }
    CVeyValue& front() { return m_values[0]; }
    const CVeyValue& front() const { return m_values[0]; }
    CVeyValue& back() { return m_values[m_size - 1]; }
    const CVeyValue& back() const { return m_values[m_size - 1]; }

    // Room for `count` values in all; the values move when it grows.
    void reserve(size_t count);
    // Inline: a leaf is built with one call per value, into room reserved before.
    CVeyValue& emplace_back(const CVeyValueDefinition* definition)
    {
        if (m_size == m_capacity)
            reserve(m_capacity == 0 ? 1 : 2 * m_capacity);
        return *new (m_values + m_size++) CVeyValue(definition);
    }
    // Replaces the list by `other`'s values made for another leaf, whose bytes `data` are a copy
    // of `otherData`, the bytes `other`'s values point into: in one pass, as a model is mostly
    // copies of a few leaves.
    void AssignForCopiedLeaf(const CVeyLeafValues& other, CVeyStruct* leaf, const uint8_t* otherData, uint8_t* data);
    // Points every value at its place in `leaf`'s `data` and writes its default there, as
    // RevertPlainToDefault would; the caller counts the write of the leaf once for all of them.
    // One pass with the encoders in line, each value's range checked on the way: a new leaf's
    // defaults are written by the ten thousand. False, with every value left without bytes, when
    // a value does not fit in `size` bytes.
    bool BindWithDefaults(CVeyStruct* leaf, uint8_t* data, size_t size);

private:
    void Release();

    CVeyValue* m_values = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
