#pragma once
// Creates the program's MIDI device objects by device name.
#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/framework/CVeyMidiDeviceFactory.h"

#include <cstdint>
#include <string>

namespace GT
{
class ITextOut;
}

class CNormalMidiDeviceFactory : public IMidiDeviceFactory, public IVeyMidiDeviceFactory
{
public:
    static CNormalMidiDeviceFactory& GetInstance();

    // Says in the diagnostic output why no devices can be listed, when the MIDI system cannot be
    // reached; the program goes on without MIDI devices.
    bool Open() override;
    // Where the user is told, once, that a MIDI system does not answer (Open and the lists of
    // names find out): the application's message box. Until one is set it goes to the
    // diagnostic output.
    static void SetNoticeOut(GT::ITextOut* out);
    // The notice for that system in the message table's language.
    static std::string DescribeSystemNotAnswering(const std::string& system);
    // At the program's end, once every device is closed: the MIDI systems' idle clients close
    // too, so a JACK server is not left waiting for them.
    bool Close() override;
    std::vector<std::string> GetInputNames() override;
    std::vector<std::string> GetOutputNames() override;
    CVeyMidiInDevice* CreateInputDevice(const std::string& name) override;
    void ReleaseInputDevice(CVeyMidiInDevice*) override {}
    CVeyMidiOutDevice* CreateOutputDevice(const std::string& name) override;
    void ReleaseOutputDevice(CVeyMidiOutDevice*) override {}

    bool ConfigureDevice(const std::string&, int32_t, int32_t&) override { return false; }
    bool QueryDevice(const std::string&, int32_t&) override { return false; }

private:
    static void TellSystemsNotAnswering();
};
