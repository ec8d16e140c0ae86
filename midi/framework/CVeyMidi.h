#pragma once
// The MIDI ports the script declares: "midiIn" elements become CVeyMidiIn (where the instrument's
// messages arrive), "midiOut" elements CVeyMidiOut (through which the model's values leave). A port
// knows the instrument's identity on the wire, the root structs it serves, an optional MIDI struct
// for channel messages, and the devices attached to it.
#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/ml/CVantorMessage.h"
#include "model/CVeyAddress.h"
#include "model/CVeyElementDefinition.h"
#include "model/IVeyModelLinks.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CVeyMidiOut;
class CVeyMidiOutDevice;
class CVeyMidiStruct;
class CVeyRootStruct;
class IVeyMidiListener;

// What both port kinds share.
class CVeyMidi
{
public:
    static constexpr int8_t kDefaultManufacturerId = 0x41;
    static constexpr uint8_t kDefaultDeviceId = 0x10;
    static constexpr int32_t kDefaultAddressSize = 4;

    const std::string& GetName() const { return m_name; }
    int8_t GetManufacturerId() const { return m_manufacturerId; }
    uint8_t GetDeviceId() const { return m_deviceId; }
    // From the settings and the setup dialog.
    void SetDeviceId(uint8_t deviceId)
    {
        m_deviceId = deviceId;
        ForgetFramePrefix();
    }
    // The librarian names its ports without a script.
    void SetName(const std::string& name) { m_name = name; }
    void SetModelId(const ML::Bytes& modelId)
    {
        m_modelId = modelId;
        ForgetFramePrefix();
    }
    ML::Bytes GetModelId() const { return m_modelId; }
    int32_t GetAddressSize() const { return m_addressSize; }
    const std::vector<std::string>& GetRootStructNames() const { return m_rootStructNames; }
    const std::string& GetMidiStructName() const { return m_midiStructName; }

    // Takes "name", "modelID", "addressSize", "rootStructRef"/"rootStruct" and "midiStructRef" out
    // of the list; false, after a diagnostic line, on a bad value.
    bool LoadAttributes(CVeyElementDefinition::CAttributes& attributes);

protected:
    // A message addressed to this port's instrument: maker, device ID, model ID and `command`.
    void PrepareMessage(ML::CVantorMessage& message, const ML::Bytes& command) const;

    std::string m_name;
    int8_t m_manufacturerId = kDefaultManufacturerId;
    uint8_t m_deviceId = kDefaultDeviceId;
    ML::Bytes m_modelId;
    int32_t m_addressSize = kDefaultAddressSize;
    std::vector<std::string> m_rootStructNames;
    std::string m_midiStructName;

    // F0, maker, device ID and model ID (42h when the script gives none): how every message to
    // this port's instrument starts. Built again only after one of them changed, as a turned
    // knob sends one message per step. At least 8 bytes are readable at the returned pointer.
    const uint8_t* FramePrefix(size_t& size, bool& anyHighBit) const
    {
        if (m_framePrefixSize == 0)
            BuildFramePrefix();
        size = m_framePrefixSize;
        anyHighBit = m_framePrefixHigh;
        return m_framePrefix.data();
    }
    // Moves on whenever the identity or the address size changes: a message start written at one
    // count is the port's own for as long as the count stays. Never 0.
    uint64_t GetFrameChanges() const { return m_frameChanges; }

private:
    void BuildFramePrefix() const;
    // Every change of the identity or the address size comes here.
    void ForgetFramePrefix()
    {
        m_framePrefixSize = 0;
        ++m_frameChanges;
    }

    mutable ML::Bytes m_framePrefix;
    mutable size_t m_framePrefixSize = 0;   // 0: to be built
    uint64_t m_frameChanges = 1;
    mutable bool m_framePrefixHigh = false; // a byte of 80h or more: no message can be sent
};

class CVeyMidiIn : public CVeyMidi, public IVeyMidiInPort
{
public:
    CVeyMidiIn() = default;
    CVeyMidiIn(const CVeyMidiIn&) = default;
    CVeyMidiIn& operator=(const CVeyMidiIn&) = default;

    // The attributes of both kinds, then "midiOutRef".
    bool LoadAttributes(CVeyElementDefinition::CAttributes& attributes);
    // Turns the names into pointers; false after a diagnostic line.
    bool Resolve();

    // The receive path, for one complete message; runs on the GUI thread.
    void OnMessage(const std::vector<uint8_t>& bytes) override;
    // Lets the input device serving this port deliver what it has received (none: nothing); when
    // there was nothing, the device may wait up to `longestWait` ms for the next message.
    void PollDevice(uint32_t longestWait = 1);

    const std::vector<CVeyRootStruct*>& GetReceivers() const { return m_receivers; }
    CVeyMidiStruct* GetMidiStruct() const { return m_midiStruct; }
    IVeyMidiListener* GetListener() const { return m_listener; }
    void SetListener(IVeyMidiListener* listener) { m_listener = listener; }
    const std::string& GetThruOutputName() const { return m_thruOutputName; }
    CVeyMidiOut* GetThruOutput() const { return m_thruOutput; }
    // Programs that make their ports themselves name the thru output directly.
    void SetThruOutput(CVeyMidiOut* output) { m_thruOutput = output; }

private:
    void Receive(const std::vector<uint8_t>& bytes);
    void ReceiveShort(const std::vector<uint8_t>& bytes);
    void ReceiveUniversal(const std::vector<uint8_t>& bytes);
    void ReceiveVantor(const std::vector<uint8_t>& bytes);
    bool IsAddressedToThisPort(const ML::CVantorMessage& message) const;
    void ForwardThru(const std::vector<uint8_t>& bytes) const;
    static void RefreshViews();

    std::vector<CVeyRootStruct*> m_receivers;
    CVeyMidiStruct* m_midiStruct = nullptr;
    IVeyMidiListener* m_listener = nullptr;
    // The maker's messages are read into this one while m_receiving; see ReceiveVantor.
    ML::CVantorMessage m_received;
    bool m_receiving = false;
    std::string m_thruOutputName;
    CVeyMidiOut* m_thruOutput = nullptr;
};

class CVeyMidiOut : public CVeyMidi, public IVeyTransmitter
{
public:
    CVeyMidiOut() = default;
    CVeyMidiOut(const CVeyMidiOut&) = default;
    CVeyMidiOut& operator=(const CVeyMidiOut&) = default;

    // The attributes of both kinds, then "midiMessageValueRef".
    bool LoadAttributes(CVeyElementDefinition::CAttributes& attributes);
    // Binds the root structs and the MIDI struct to this port and links the MIDI message value;
    // false after a diagnostic line.
    bool Resolve();

    // One data-set message: address and data after the port's identity, then the checksum. False,
    // with nothing sent, when the message could not be a valid system-exclusive message (a data
    // byte of 80h or more, as an 8-bit character of a text value would give), or when a device
    // did not take it.
    bool SendDt1(const CVeyAddress& address, const ML::Bytes& data);
    // One data request for `size` bytes at `address`, the size packed like an address.
    bool SendRq1(const CVeyAddress& address, const CVeyAddress& size);
    // Hands the bytes to every attached device, in list order, and keeps them as the last message
    // (even with no device attached). True when every device took them.
    bool SendToDevices(const std::vector<uint8_t>& bytes);

    // The model's transmit seam: a changed value or a leaf sends itself through here.
    bool SendDt1(CVeyAddress address, const uint8_t* data, size_t size) override;
    size_t GetDt1FrameSize() const override;
    bool SendDt1WithinLimit(CVeyAddress address, const uint8_t* data, size_t size) override;

    // Devices are attached by the MIDI setup; they are not owned.
    const std::vector<CVeyMidiOutDevice*>& GetDevices() const { return m_devices; }
    void AttachDevice(CVeyMidiOutDevice* device);
    void DetachDevice(CVeyMidiOutDevice* device);
    void DetachAllDevices() { m_devices.clear(); }

    const ML::Bytes& GetLastMessage() const { return m_built[m_lastBuilt].bytes; }
    const std::string& GetMidiMessageValueName() const { return m_midiMessageValueName; }

    // How the port's messages start, as a send builds them.
    struct CVantorFrame;

private:
    // `limited`: refused, as SendDt1WithinLimit is, when the message would be too long.
    bool SendVantor(uint8_t command, const CVeyAddress& address, const uint8_t* payload, size_t size,
                    bool limited = false);
    bool SendNestedVantor(uint8_t command, uint32_t address, const uint8_t* payload, size_t size);
    struct CBuiltMessage;
    bool SendNewVantor(CBuiltMessage& built, uint8_t command, uint32_t address, const uint8_t* payload, size_t size);
    bool HandOverBuilt(const CBuiltMessage& built);
    CVantorFrame Frame() const;
    // SendToDevices without keeping the bytes as the last message. A port has one device as a
    // rule: that one is called from here, without the copy of the list the others need.
    bool HandToDevices(const std::vector<uint8_t>& bytes)
    {
        return m_devices.size() == 1 ? m_devices.front()->Send(bytes) : HandToSeveralDevices(bytes);
    }
    bool HandToSeveralDevices(const std::vector<uint8_t>& bytes);

    // One of the port's two message buffers, and what its start holds.
    struct CBuiltMessage
    {
        ML::Bytes bytes;
        // While `frameChanges` is the port's count (0: nothing known), `bytes` is a message of
        // `command` for `dataSize` bytes at `address`, whose start (prefix, command and address)
        // stays as written when a message of the same kind replaces only the data and checksum.
        uint64_t frameChanges = 0;
        uint32_t address = 0;
        uint8_t command = 0;
        size_t dataSize = 0;
        size_t dataAt = 0;          // where the data starts
        uint32_t addressSum = 0;    // the address bytes' part of the checksum
        bool withinLimit = false;   // the message is at most kVeyMaxMessageSize long
    };

    std::vector<CVeyMidiOutDevice*> m_devices;
    // The last message sent and the one built next, by turns: a send builds into the other one
    // and makes it the last once handed over, so the last message stays whole while a send fails
    // and nothing is copied. A turned knob's messages differ in their data only, so the buffer
    // usually holds the start the next message needs already.
    std::array<CBuiltMessage, 2> m_built;
    uint8_t m_lastBuilt = 0;
    bool m_sending = false;  // the other buffer is in use by a send further up the stack
    std::string m_midiMessageValueName;
};
