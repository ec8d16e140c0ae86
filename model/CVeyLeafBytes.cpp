/*
 * Holds a leaf's bytes as one run taken from VeyModelMemory, with vector-like copying, moving,
 * checked access, resizing and comparison. Each change of size frees the old run and takes a new
 * one, so m_bytes is null exactly when m_size is zero.
 */
#include "model/CVeyLeafBytes.h"

#include "model/CVeyModelMemory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

CVeyLeafBytes& CVeyLeafBytes::operator=(const CVeyLeafBytes& other)
{
    // Self-assignment would free the source bytes before copying them.
    if (this != &other)
    {
        clear();
        CopyFrom(other.m_bytes, other.m_size);
    }
    return *this;
}

CVeyLeafBytes& CVeyLeafBytes::operator=(CVeyLeafBytes&& other) noexcept
{
    if (this != &other)
    {
        // The old run is freed first, and the other is left empty so its destructor frees nothing.
        clear();
        m_bytes = other.m_bytes;
        m_size = other.m_size;
        other.m_bytes = nullptr;
        other.m_size = 0;
    }
    return *this;
}

uint8_t& CVeyLeafBytes::at(size_t i)
{
    if (i >= m_size)
        throw std::out_of_range("CVeyLeafBytes::at");
    return m_bytes[i];
}

const uint8_t& CVeyLeafBytes::at(size_t i) const
{
    if (i >= m_size)
        throw std::out_of_range("CVeyLeafBytes::at");
    return m_bytes[i];
}

void CVeyLeafBytes::assign(size_t size, uint8_t byte)
{
    if (size != m_size)
    {
        clear();
        if (size != 0)
            m_bytes = static_cast<uint8_t*>(VeyModelMemory::Allocate(size));
        m_size = size;
    }
    // With an unchanged size the run is only refilled.
    if (size != 0)
        std::memset(m_bytes, byte, size);
}

void CVeyLeafBytes::resize(size_t size)
{
    if (size == m_size)
        return;
    // The new run is filled before the old is freed, so a throwing Allocate leaves the bytes
    // intact; 3 to 5 bytes copies 3 and zeroes 2.
    uint8_t* const bytes = size == 0 ? nullptr : static_cast<uint8_t*>(VeyModelMemory::Allocate(size));
    const size_t kept = std::min(size, m_size);
    if (kept != 0)
        std::memcpy(bytes, m_bytes, kept);
    if (size > kept)
        std::memset(bytes + kept, 0, size - kept);
    clear();
    m_bytes = bytes;
    m_size = size;
}

void CVeyLeafBytes::clear() noexcept
{
    VeyModelMemory::Free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
}

void CVeyLeafBytes::CopyFrom(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return;
    m_bytes = static_cast<uint8_t*>(VeyModelMemory::Allocate(size));
    std::memcpy(m_bytes, bytes, size);
    m_size = size;
}

bool operator==(const CVeyLeafBytes& a, const CVeyLeafBytes& b)
{
    // Empty runs skip memcmp, as their pointers may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

bool operator==(const CVeyLeafBytes& a, const std::vector<uint8_t>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}
