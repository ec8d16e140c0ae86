#pragma once
// Whether the last attempt to open every MIDI device succeeded; a change is told to the user
// ("MIDI connect error." or "MIDI reconnected.", messages 7 and 8 of the message table).
#include <atomic>
#include <string>

namespace GT
{
class ITextOut;
}

class CVeyMidiSetupState
{
public:
    static constexpr int kConnectErrorMessage = 7;
    static constexpr int kReconnectedMessage = 8;

    // The installed state when one is set, else the default one. Inline: every send asks it.
    static CVeyMidiSetupState& GetInstance()
    {
        CVeyMidiSetupState* installed = s_installed.load(std::memory_order_acquire);
        return installed ? *installed : DefaultInstance();
    }
    static void SetInstance(CVeyMidiSetupState* state);

    virtual ~CVeyMidiSetupState() = default;
    virtual void SetStateSilently(bool allOpen);
    // Shows message 8 (true) or 7 (false) when the flag changes; an unchanged flag shows nothing.
    virtual void SetState(bool allOpen);
    bool GetState() const { return m_allOpen; }

    // Where the messages are written: the application's timed text window. Until one is set
    // they go to the diagnostic output.
    static void SetMessageOut(GT::ITextOut* out);

private:
    static CVeyMidiSetupState& DefaultInstance()
    {
        static CVeyMidiSetupState state;
        return state;
    }

    static std::atomic<CVeyMidiSetupState*> s_installed;
    bool m_allOpen = false;
};
