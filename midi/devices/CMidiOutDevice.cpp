#include "midi/devices/CMidiOutDevice.h"

#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/framework/CVeyMidiSetupState.h"
#include "midi/ml/CShortMessage.h"

CMidiOutDevice::CMidiOutDevice(const std::string& name)
    : CVeyMidiOutDevice(name), m_inputs(CVeyMidiInDevices::GetInstance()), m_outputs(CVeyMidiOutDevices::GetInstance())
{
}

CMidiOutDevice::~CMidiOutDevice()
{
    ML::COut::Close();
}

inline bool CMidiOutDevice::Reopen()
{
    if (ML::COut::IsOpen())
        return true;
    ML::COut::Close();
    return ML::COut::Open(GetName());
}

bool CMidiOutDevice::Open()
{
    return Reopen();
}

bool CMidiOutDevice::IsOpen()
{
    return ML::COut::IsOpen();
}

bool CMidiOutDevice::Send(const std::vector<uint8_t>& bytes)
{
    // The usual send, kept small: the program's only device, every device open at the last send,
    // and a system-exclusive message that need not wait for pacing. Its presence is asked by the
    // hand-over itself; anything else takes the road that asks every device.
    const bool onlyDevice = m_outputs.size() == 1 && m_outputs.front() == this && m_inputs.empty();
    if (onlyDevice && !bytes.empty() && bytes.front() == 0xF0 && CVeyMidiSetupState::GetInstance().GetState())
    {
        const EAtOnce atOnce = SendLongAtOnce(bytes.data(), bytes.size());
        if (atOnce == EAtOnce::kSent || atOnce == EAtOnce::kFailed)
            return atOnce == EAtOnce::kSent;
        return SendAskingDevices(bytes, false);
    }
    return SendAskingDevices(bytes, !onlyDevice);
}

bool CMidiOutDevice::SendAskingDevices(const std::vector<uint8_t>& bytes, bool mayGoAtOnce)
{
    // Every send opens again what has closed (a device unplugged and back). Indexed, as opening
    // may change the lists.
    bool othersOpen = true;
    bool listed = false;
    const CVeyMidiInDevices& inputs = m_inputs;
    const CVeyMidiOutDevices& outputs = m_outputs;
    for (size_t i = 0; i < inputs.size(); ++i)
        othersOpen = inputs[i]->Open() && othersOpen;
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        CVeyMidiOutDevice* device = outputs[i];
        if (device == this)
            listed = true;
        else
            othersOpen = device->Open() && othersOpen;
    }
    CVeyMidiSetupState& state = CVeyMidiSetupState::GetInstance();

    // While every device was open at the last send and the others still are, a system-exclusive
    // message that need not wait for pacing asks this device's presence by being handed over:
    // one question instead of two. A device that has gone takes the road below, which reopens it
    // and tells the user, as though the question had been asked first.
    if (mayGoAtOnce && othersOpen && state.GetState() && !bytes.empty() && bytes.front() == 0xF0)
    {
        const EAtOnce atOnce = SendLongAtOnce(bytes.data(), bytes.size());
        if (atOnce == EAtOnce::kSent || atOnce == EAtOnce::kFailed)
            return atOnce == EAtOnce::kSent;
    }

    // A device outside the lists is not reopened, only asked.
    const bool selfOpen = listed ? Reopen() : IsOpen();
    state.SetState(othersOpen && (selfOpen || !listed));
    if (bytes.empty() || !selfOpen)
        return false;
    if (bytes.front() == 0xF0)
        return SendLong(bytes);
    // A byte below 80h is no status: nothing to send.
    if (bytes.front() < 0x80)
        return false;
    return SendShort(ML::CShortMessage(bytes).Pack());
}
