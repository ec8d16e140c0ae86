/*
 * Reads the platform tick counter for single timeouts and for tables of timeouts keyed by id, and
 * forwards sleeps to the platform clock. A table entry keeps its start and duration, so its
 * remaining time compares their sum with now through TickDifference.
 */
#include "toolkit/gt/Timeout.h"

#include "platform/Clock.h"

namespace GT
{
void CTimeout::Start()
{
    m_start = ::GetTickCount();
    m_started = true;
}

int32_t CTimeout::Remaining() const
{
    return m_started ? RemainingAt(::GetTickCount()) : 0;
}

void CTimeoutTable::Start(int32_t id, uint32_t duration)
{
    m_entries[id] = SEntry{::GetTickCount(), duration};
}

uint32_t CTimeoutTable::Elapsed(int32_t id) const
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return 0;
    // Unsigned subtraction wraps, so a counter wrap between start and now still gives the true
    // count.
    return ::GetTickCount() - found->second.start;
}

int32_t CTimeoutTable::Remaining(int32_t id) const
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return 0;
    return TickDifference(found->second.start + found->second.duration, ::GetTickCount());
}

void CTimeoutTable::Erase(int32_t id)
{
    m_entries.erase(id);
}

void CTimeoutTable::Clear()
{
    m_entries.clear();
}

void Sleep(uint32_t milliseconds)
{
    ::Sleep(milliseconds);
}
}
