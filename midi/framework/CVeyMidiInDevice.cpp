/*
 * Each input device keeps a list of the ports it serves, each port attached once, and hands every
 * received message to all of them in attach order. Two singletons hold the input and output
 * devices by pointer, look them up by name or by served port, and delete them in DeleteAll, which
 * their destructors also call.
 */
#include "midi/framework/CVeyMidiInDevice.h"

#include <algorithm>
#include <array>

void CVeyMidiInDevice::AttachPort(IVeyMidiInPort* port)
{
    // A null port or one already served is ignored, so no port gets a message twice.
    if (port && !Serves(port))
        m_ports.push_back(port);
}

bool CVeyMidiInDevice::Serves(const IVeyMidiInPort* port) const
{
    return std::find(m_ports.begin(), m_ports.end(), port) != m_ports.end();
}

void CVeyMidiInDevice::Deliver(const std::vector<uint8_t>& bytes)
{
    // A copy: a port's handler may attach ports or start a nested wait. A device serves one port
    // or a few; those are copied without an allocation.
    constexpr size_t kFew = 4;
    const size_t count = m_ports.size();
    if (count > kFew)
    {
        const std::vector<IVeyMidiInPort*> ports = m_ports;
        for (IVeyMidiInPort* port : ports)
            port->OnMessage(bytes);
        return;
    }
    // The count taken before any handler runs fixes the ports: one attached during delivery gets
    // the next message only.
    std::array<IVeyMidiInPort*, kFew> few{};
    std::copy(m_ports.begin(), m_ports.end(), few.begin());
    for (size_t i = 0; i < count; ++i)
        few[i]->OnMessage(bytes);
}

CVeyMidiInDevices& CVeyMidiInDevices::GetInstance()
{
    static CVeyMidiInDevices devices;
    return devices;
}

CVeyMidiInDevices::~CVeyMidiInDevices()
{
    DeleteAll();
}

CVeyMidiInDevice* CVeyMidiInDevices::Find(const std::string& name) const
{
    // The first device with that name wins; a later one of the same name is never found.
    for (CVeyMidiInDevice* device : *this)
        if (device->GetName() == name)
            return device;
    return nullptr;
}

CVeyMidiInDevice* CVeyMidiInDevices::FindServing(const IVeyMidiInPort* port) const
{
    for (CVeyMidiInDevice* device : *this)
        if (device->Serves(port))
            return device;
    return nullptr;
}

void CVeyMidiInDevices::DeleteAll()
{
    std::vector<CVeyMidiInDevice*> devices;
    // The list is emptied before any device is deleted, so a destructor that looks devices up sees
    // none.
    devices.swap(*this);
    for (CVeyMidiInDevice* device : devices)
        delete device;
}

CVeyMidiOutDevices& CVeyMidiOutDevices::GetInstance()
{
    static CVeyMidiOutDevices devices;
    return devices;
}

CVeyMidiOutDevices::~CVeyMidiOutDevices()
{
    DeleteAll();
}

CVeyMidiOutDevice* CVeyMidiOutDevices::Find(const std::string& name) const
{
    for (CVeyMidiOutDevice* device : *this)
        if (device->GetName() == name)
            return device;
    return nullptr;
}

void CVeyMidiOutDevices::DeleteAll()
{
    std::vector<CVeyMidiOutDevice*> devices;
    devices.swap(*this);
    for (CVeyMidiOutDevice* device : devices)
        delete device;
}
