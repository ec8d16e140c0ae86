#pragma once
// The output device over a paced MIDI output. Every send first tries to open every device, so an
// instrument that was unplugged and plugged in again reconnects on the next send, and the user is
// told when the connection state changes.
#include "midi/framework/CVeyMidiDevice.h"
#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/ml/COut.h"

class CMidiOutDevice : public CVeyMidiOutDevice, private ML::COut
{
public:
    explicit CMidiOutDevice(const std::string& name);
    ~CMidiOutDevice() override;

    bool Open() override;
    bool IsOpen() override;
    // True only when this device is open and the message went out (a system-exclusive message
    // within the send time-out).
    bool Send(const std::vector<uint8_t>& bytes) override;

private:
    // Open without the virtual calls: every send asks it of its own device.
    bool Reopen();
    // Send after asking every device whether it is there, reopening what has closed; the short
    // road is tried here only when `mayGoAtOnce` (Send has not tried it already).
    __attribute__((noinline)) bool SendAskingDevices(const std::vector<uint8_t>& bytes, bool mayGoAtOnce);

    // The program's lists of devices, found once: every send looks at them.
    const CVeyMidiInDevices& m_inputs;
    const CVeyMidiOutDevices& m_outputs;
};
