#pragma once
// A leaf's bytes: one run from the model's blocks (CVeyModelMemory.h), as a model holds them by the
// ten thousand and a heap allocation each costs more than copying them. Read and written as a
// vector of bytes; its size is set while the model is built and kept once the leaf is attached.
#include <cstddef>
#include <cstdint>
#include <vector>

class CVeyLeafBytes
{
public:
    CVeyLeafBytes() = default;
    CVeyLeafBytes(const CVeyLeafBytes& other) { CopyFrom(other.m_bytes, other.m_size); }
    CVeyLeafBytes& operator=(const CVeyLeafBytes& other);
    CVeyLeafBytes(CVeyLeafBytes&& other) noexcept : m_bytes(other.m_bytes), m_size(other.m_size)
    {
        other.m_bytes = nullptr;
        other.m_size = 0;
    }
    CVeyLeafBytes& operator=(CVeyLeafBytes&& other) noexcept;
    ~CVeyLeafBytes() { clear(); }

    uint8_t* data() { return m_bytes; }
    const uint8_t* data() const { return m_bytes; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint8_t* begin() { return m_bytes; }
    uint8_t* end() { return m_bytes + m_size; }
    const uint8_t* begin() const { return m_bytes; }
    const uint8_t* end() const { return m_bytes + m_size; }
    uint8_t& operator[](size_t i) { return m_bytes[i]; }
    const uint8_t& operator[](size_t i) const { return m_bytes[i]; }
    // Throws std::out_of_range past the end, as a vector's does.
    uint8_t& at(size_t i);
    const uint8_t& at(size_t i) const;

    // `size` bytes of `byte`.
    void assign(size_t size, uint8_t byte);
    // To `size` bytes, the new ones zero; the bytes move unless the size stays.
    void resize(size_t size);
    // No bytes, their memory given back.
    void clear() noexcept;

    // A copy as a vector, for callers that keep or compare the bytes.
    operator std::vector<uint8_t>() const { return std::vector<uint8_t>(begin(), end()); }

private:
    void CopyFrom(const uint8_t* bytes, size_t size);

    uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
};

bool operator==(const CVeyLeafBytes& a, const CVeyLeafBytes& b);
bool operator==(const CVeyLeafBytes& a, const std::vector<uint8_t>& b);
inline bool operator==(const std::vector<uint8_t>& a, const CVeyLeafBytes& b) { return b == a; }
inline bool operator!=(const CVeyLeafBytes& a, const CVeyLeafBytes& b) { return !(a == b); }
inline bool operator!=(const CVeyLeafBytes& a, const std::vector<uint8_t>& b) { return !(a == b); }
inline bool operator!=(const std::vector<uint8_t>& a, const CVeyLeafBytes& b) { return !(b == a); }
