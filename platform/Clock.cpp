/*
 * Keeps the process's clock as one atomic pointer: SetClock swaps it in, and Sleep and
 * GetTickCount fall back to the steady clock while it is null.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace ClockDetail
{
DWORD SystemTickCount()
{
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Keeping only the low 32 bits gives the wrapping millisecond counter that TickDifference and
    // TickReached compare.
    return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

std::atomic<IClock*> g_installed{nullptr};
}

using ClockDetail::g_installed;

IClock* SetClock(IClock* clock)
{
    return g_installed.exchange(clock);
}

bool UsesSystemClock()
{
    return g_installed.load() == nullptr;
}

void Sleep(DWORD milliseconds)
{
    if (IClock* installed = g_installed.load(std::memory_order_acquire))
        installed->Sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
