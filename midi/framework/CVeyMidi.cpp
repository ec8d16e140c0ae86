#include "midi/framework/CVeyMidi.h"

#include "midi/framework/CVeyMidiDevice.h"
#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/framework/CVeyMidiMessageValueLink.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiStruct.h"
#include "midi/framework/IVeyMidiListener.h"
#include "midi/ml/CShortMessage.h"
#include "midi/ml/IdentityMessage.h"
#include "model/CVeyAttributeReader.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyStruct.h"
#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/OutOfMemory.h"
#include "toolkit/gt/TraceTextOut.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace
{
using CAttributes = CVeyElementDefinition::CAttributes;

CVeyRootStruct* FindRootStruct(const std::string& name)
{
    return dynamic_cast<CVeyRootStruct*>(CVeyBufferManager::GetInstance().FindStructOrNull(name));
}

CVeyMidiStruct* FindMidiStruct(const std::string& name)
{
    return dynamic_cast<CVeyMidiStruct*>(CVeyBufferManager::GetInstance().FindStructOrNull(name));
}

constexpr uint8_t kUniversalNonRealTime = 0x7E;
constexpr uint8_t kUniversalRealTime = 0x7F;
}

// ---------------------------------------------------------------------------------------------
// CVeyMidi

bool CVeyMidi::LoadAttributes(CAttributes& attributes)
{
    const auto takeRootStructName = [this](const std::string& name) {
        m_rootStructNames.push_back(name);
        return true;
    };
    ForgetFramePrefix();
    return CVeyAttributeReader()
        .Text("name", m_name)
        .Take("modelID",
              [this](const std::string& value) {
                  GT::CBytes bytes;
                  // Model ID bytes travel inside a system-exclusive message, so each must be below 80h.
                  if (!GT::HexStringToBytes(value, bytes) ||
                      std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b >= 0x80; }))
                  {
                      GetTraceTextOut().Printf("MIDI %s modelID is invalid. : %s\n", m_name.c_str(), value.c_str());
                      return false;
                  }
                  m_modelId = bytes;
                  return true;
              })
        .Take("rootStructRef", takeRootStructName)
        .Take("rootStruct", takeRootStructName)
        .Text("midiStructRef", m_midiStructName)
        .NumberIn(
            "addressSize", m_addressSize, 1, 4,
            [this](const std::string& value) {
                GetTraceTextOut().Printf("MIDI %s addressSize is invalid. : %s\n", m_name.c_str(), value.c_str());
            },
            [this](const std::string&) {
                GetTraceTextOut().Printf("MIDI %s addressSize must be 1 through 4.\n", m_name.c_str());
            })
        .Read(attributes);
}

void CVeyMidi::BuildFramePrefix() const
{
    const uint8_t maker =
        m_manufacturerId < 0 ? static_cast<uint8_t>(kDefaultManufacturerId) : static_cast<uint8_t>(m_manufacturerId);
    m_framePrefix.assign({0xF0, maker, m_deviceId});
    if (m_modelId.empty())
        m_framePrefix.push_back(0x42);
    else
        m_framePrefix.insert(m_framePrefix.end(), m_modelId.begin(), m_modelId.end());
    m_framePrefixSize = m_framePrefix.size();
    m_framePrefixHigh = std::any_of(m_framePrefix.begin() + 1, m_framePrefix.end(), [](uint8_t b) { return b >= 0x80; });
    // Read eight bytes at a time: the tail is never sent.
    if (m_framePrefix.size() < 8)
        m_framePrefix.resize(8);
}

void CVeyMidi::PrepareMessage(ML::CVantorMessage& message, const ML::Bytes& command) const
{
    message.SetManufacturerId(m_manufacturerId);
    message.SetDeviceId(m_deviceId);
    message.SetModelId(m_modelId);
    message.SetCommand(command);
}

// ---------------------------------------------------------------------------------------------
// CVeyMidiIn

bool CVeyMidiIn::LoadAttributes(CAttributes& attributes)
{
    return CVeyMidi::LoadAttributes(attributes) &&
           CVeyAttributeReader().Text("midiOutRef", m_thruOutputName).Read(attributes);
}

bool CVeyMidiIn::Resolve()
{
    for (const std::string& name : m_rootStructNames)
    {
        CVeyRootStruct* root = FindRootStruct(name);
        if (!root)
        {
            GetTraceTextOut().Printf("Unable to convert root struct name %s to struct.\n", name.c_str());
            return false;
        }
        m_receivers.push_back(root);
    }
    if (!m_midiStructName.empty())
    {
        m_midiStruct = FindMidiStruct(m_midiStructName);
        if (!m_midiStruct)
        {
            GetTraceTextOut().Printf("Unable to convert MIDI struct name %s to struct.\n", m_midiStructName.c_str());
            return false;
        }
    }
    if (!m_thruOutputName.empty())
    {
        m_thruOutput = CVeyMidiOutputs::GetInstance().Find(m_thruOutputName);
        if (!m_thruOutput)
        {
            GetTraceTextOut().Printf("Unable to convert MIDI output name %s to MIDI output.\n",
                                     m_thruOutputName.c_str());
            return false;
        }
    }
    return true;
}

void CVeyMidiIn::OnMessage(const std::vector<uint8_t>& bytes)
{
    GT::ReadWithinMemory("a MIDI message", [&] {
        Receive(bytes);
        return true;
    });
}

void CVeyMidiIn::Receive(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    const uint8_t first = bytes[0];
    if (first != 0xF0)
    {
        if (first >= 0xF8)
            ForwardThru(bytes);   // real-time: nothing else takes it
        else
            ReceiveShort(bytes);
        return;
    }
    if (bytes.size() >= 2 && bytes[1] == static_cast<uint8_t>(kDefaultManufacturerId))
        ReceiveVantor(bytes);
    else
        ReceiveUniversal(bytes);
}

void CVeyMidiIn::ReceiveShort(const std::vector<uint8_t>& bytes)
{
    // Only whole channel or system messages: a piece of a long system-exclusive message starts
    // with a data byte, and a data byte of 80h or more would be read as a status by a receiver.
    const size_t length = ML::CShortMessage::LengthOfStatus(bytes[0]);
    if (length == 0 || bytes.size() != length ||
        std::any_of(bytes.begin() + 1, bytes.end(), [](uint8_t b) { return b >= 0x80; }))
        return;
    const ML::CShortMessage message(bytes);
    if (m_midiStruct && m_midiStruct->ReceiveShortMessage(message.Pack()))
        RefreshViews();
    if (m_listener)
        m_listener->OnShortMessage(message);
    ForwardThru(bytes);
}

void CVeyMidiIn::ReceiveUniversal(const std::vector<uint8_t>& bytes)
{
    ML::CLongMessage message;
    if (!message.Assign(bytes))
        return;
    const int manufacturer = message.GetManufacturerId();
    if (manufacturer != kUniversalNonRealTime && manufacturer != kUniversalRealTime)
        return;
    // An Identity Request is for a request handler, which this program does not have; it is not
    // forwarded either. Only a message long enough to carry both sub-IDs can be one.
    if (ML::IsIdentityRequest(message))
        return;
    if (m_midiStruct && m_midiStruct->ReceiveUniversal(message))
        RefreshViews();
    if (m_listener)
        m_listener->OnLongMessage(message);
    ForwardThru(bytes);
}

bool CVeyMidiIn::IsAddressedToThisPort(const ML::CVantorMessage& message) const
{
    return message.GetManufacturerId() == m_manufacturerId &&
           message.FieldEquals(ML::CVantorMessage::kModelId, m_modelId) && message.GetDeviceId() == m_deviceId;
}

void CVeyMidiIn::ReceiveVantor(const std::vector<uint8_t>& bytes)
{
    // Read into the port's own message, whose buffer keeps its capacity from one message to the
    // next, and from there where it lies: a received block costs no allocation. A message that
    // comes while one is handled (a listener's nested wait) gets a message of its own.
    std::optional<ML::CVantorMessage> nested;
    ML::CVantorMessage& message = m_receiving ? nested.emplace() : m_received;
    const bool outerReceiving = m_receiving;
    m_receiving = true;
    struct CEndReceiving
    {
        bool& receiving;
        bool outer;
        ~CEndReceiving() { receiving = outer; }
    } endReceiving{m_receiving, outerReceiving};

    if (!message.Parse(bytes, m_addressSize) || !IsAddressedToThisPort(message))
        return;
    // A data request is for a request handler, which this program does not have.
    if (!message.FieldEquals(ML::CVantorMessage::kCommand, ML::CVantorMessage::Dt1Command()))
        return;
    if (message.GetChecksum() != message.ComputeChecksum())
        return;
    size_t addressSize = 0;
    size_t dataSize = 0;
    const uint8_t* address = message.FieldBegin(ML::CVantorMessage::kAddress, addressSize);
    const uint8_t* data = message.FieldBegin(ML::CVantorMessage::kData, dataSize);
    for (CVeyRootStruct* receiver : m_receivers)
    {
        if (receiver->ReceiveDt1(address, addressSize, data, dataSize))
            RefreshViews();
    }
    if (m_listener)
        m_listener->OnDt1(message);
    ForwardThru(bytes);
}

void CVeyMidiIn::ForwardThru(const std::vector<uint8_t>& bytes) const
{
    if (!m_thruOutput)
        return;
    // The thru output's last message stays the last one the model sent.
    const std::vector<CVeyMidiOutDevice*> devices = m_thruOutput->GetDevices();
    for (CVeyMidiOutDevice* device : devices)
        device->Send(bytes);
}

void CVeyMidiIn::RefreshViews()
{
    // Received data is shown, never sent back: no Flush.
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    manager.UpdateViews();
    manager.ClearChanges();
}

void CVeyMidiIn::PollDevice(uint32_t longestWait)
{
    if (CVeyMidiInDevice* device = CVeyMidiInDevices::GetInstance().FindServing(this))
        device->PollAndWait(longestWait);
}

// ---------------------------------------------------------------------------------------------
// CVeyMidiOut

bool CVeyMidiOut::LoadAttributes(CAttributes& attributes)
{
    return CVeyMidi::LoadAttributes(attributes) &&
           CVeyAttributeReader().Text("midiMessageValueRef", m_midiMessageValueName).Read(attributes);
}

bool CVeyMidiOut::Resolve()
{
    for (const std::string& name : m_rootStructNames)
    {
        CVeyRootStruct* root = FindRootStruct(name);
        if (!root)
        {
            GetTraceTextOut().Printf("Unable to convert root struct name %s to struct.\n", name.c_str());
            return false;
        }
        if (root->GetMidiOut())
        {
            GetTraceTextOut().Printf("Unable to associate root struct %s to plural MIDI outputs.\n", name.c_str());
            return false;
        }
        if (!root->SetMidiOut(this))
            return false;
    }
    if (!m_midiStructName.empty())
    {
        CVeyMidiStruct* midiStruct = FindMidiStruct(m_midiStructName);
        if (!midiStruct)
        {
            GetTraceTextOut().Printf("Unable to convert MIDI struct name %s to struct.\n", m_midiStructName.c_str());
            return false;
        }
        midiStruct->SetMidiOut(this);
    }
    if (!m_midiMessageValueName.empty())
    {
        auto link = std::make_unique<CVeyMidiMessageValueLink>();
        if (!link->Bind(this, m_midiMessageValueName))
        {
            GetTraceTextOut().Printf("Unable to create MIDI message value operator %s.\n",
                                     m_midiMessageValueName.c_str());
            return false;
        }
        CVeyBufferManager::GetInstance().AddMidiMessageValueLink(std::move(link));
    }
    return true;
}

// The port's side of a data-set or data-request message.
struct CVeyMidiOut::CVantorFrame
{
    const uint8_t* prefix;   // F0, maker, device ID, model ID; 8 bytes readable
    size_t prefixSize;       // 4 or more
    bool prefixHigh;         // a prefix byte after F0 is 80h or more
    int addressSize;         // 1 to 4
};

namespace
{
using CVantorFrame = CVeyMidiOut::CVantorFrame;

// Sizes `message` for `size` data bytes and writes the prefix, `command` and the address into
// it; returns where the data goes, with the address bytes' part of the checksum in `addressSum`.
// Inline, as the two below: a turned knob builds one message per step.
__attribute__((always_inline)) inline uint8_t* WriteVantorStart(ML::Bytes& message, const CVantorFrame& frame,
                                                               uint8_t command, uint32_t address, size_t size,
                                                               uint32_t& addressSum)
{
    // Every message is 8 bytes long at least (a 4-byte prefix, command, 1-byte address, checksum
    // and F7), so a short prefix goes in one 8-byte copy whose tail the next bytes overwrite.
    message.resize(frame.prefixSize + 1 + static_cast<size_t>(frame.addressSize) + size + 2);
    uint8_t* at = message.data();
    if (frame.prefixSize <= 8)
        std::memcpy(at, frame.prefix, 8);
    else
        std::memcpy(at, frame.prefix, frame.prefixSize);
    at += frame.prefixSize;
    *at++ = command;
    uint32_t sum = 0;
    // Seven bits a byte, the highest first.
    if (frame.addressSize == 4)
    {
        // The script's usual size: the four bytes are gathered in a word, stored at once and
        // summed in two 16-bit lanes (each at most 2 * 7Fh).
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word's first byte is its lowest");
        const uint32_t bytes = ((address >> 21) & 0x7F) | (((address >> 14) & 0x7F) << 8) |
                               (((address >> 7) & 0x7F) << 16) | ((address & 0x7F) << 24);
        std::memcpy(at, &bytes, 4);
        at += 4;
        const uint32_t pairs = (bytes & 0x00FF00FF) + ((bytes >> 8) & 0x00FF00FF);
        sum = (pairs & 0xFFFF) + (pairs >> 16);
    }
    else
    {
        switch (frame.addressSize)
        {
        case 3: sum += *at++ = static_cast<uint8_t>((address >> 14) & 0x7F); [[fallthrough]];
        case 2: sum += *at++ = static_cast<uint8_t>((address >> 7) & 0x7F); [[fallthrough]];
        default: sum += *at++ = static_cast<uint8_t>(address & 0x7F); break;
        }
    }
    addressSum = sum;
    return at;
}

// Writes the payload at `at`, then the checksum over `sum` (the address bytes' part) and the
// payload, then F7. Returns the payload's bytes ORed together: a high bit there (a text value's
// 8-bit character) means the message cannot be sent.
__attribute__((always_inline)) inline uint32_t WriteVantorData(uint8_t* at, uint32_t sum, const uint8_t* payload,
                                                              size_t size)
{
    // A few bytes: copied one by one rather than through a library call. The high bits are
    // gathered as the bytes are written, rather than read back.
    uint32_t highBits = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const uint8_t byte = payload[i];
        highBits |= byte;
        sum += byte;
        *at++ = byte;
    }
    *at++ = static_cast<uint8_t>((0u - sum) & 0x7F);
    *at = 0xF7;
    return highBits;
}

// Writes the prefix, `command`, the address, the payload, the checksum and F7 into `message`;
// false when a byte between F0 and F7 would be 80h or more, so the message could not be sent.
inline bool BuildVantor(ML::Bytes& message, const CVantorFrame& frame, uint8_t command, uint32_t address,
                        const uint8_t* payload, size_t size)
{
    uint32_t sum = 0;
    uint8_t* const data = WriteVantorStart(message, frame, command, address, size, sum);
    return ((WriteVantorData(data, sum, payload, size) | command) & 0x80) == 0 && !frame.prefixHigh;
}
}

inline CVeyMidiOut::CVantorFrame CVeyMidiOut::Frame() const
{
    CVantorFrame frame{};
    frame.prefix = FramePrefix(frame.prefixSize, frame.prefixHigh);
    frame.addressSize = std::clamp(m_addressSize, 1, 4);
    return frame;
}

// Out of the way of the usual send, which then needs fewer registers saved.
__attribute__((noinline)) bool CVeyMidiOut::SendNestedVantor(uint8_t command, uint32_t address,
                                                             const uint8_t* payload, size_t size)
{
    // A device's send may pump messages that send again: such a nested send builds its own.
    ML::Bytes nested;
    if (!BuildVantor(nested, Frame(), command, address, payload, size))
        return false;
    const bool sent = HandToDevices(nested);
    CBuiltMessage& last = m_built[m_lastBuilt];
    last.bytes = nested;
    last.frameChanges = 0;
    return sent;
}

// A message whose start the buffer does not hold yet: out of the way of a turned knob's steps,
// which then need fewer registers saved.
__attribute__((noinline)) bool CVeyMidiOut::SendNewVantor(CBuiltMessage& built, uint8_t command, uint32_t address,
                                                          const uint8_t* payload, size_t size)
{
    // Read into the frame before the first byte is written: a store through a byte pointer could
    // change any field as far as the compiler knows, and each would be read again.
    const CVantorFrame frame = Frame();
    const uint64_t frameChanges = GetFrameChanges();
    built.frameChanges = 0;   // known again only once a whole sendable message is written
    uint32_t addressSum = 0;
    uint8_t* const data = WriteVantorStart(built.bytes, frame, command, address, size, addressSum);
    if (((WriteVantorData(data, addressSum, payload, size) | command) & 0x80) != 0 || frame.prefixHigh)
        return false;
    built.dataAt = static_cast<size_t>(data - built.bytes.data());
    built.addressSum = addressSum;
    built.frameChanges = frameChanges;
    built.address = address;
    built.dataSize = size;
    built.command = command;
    built.withinLimit = size + CVeyMidiOut::GetDt1FrameSize() <= kVeyMaxMessageSize;
    return HandOverBuilt(built);
}

inline bool CVeyMidiOut::HandOverBuilt(const CBuiltMessage& built)
{
    m_sending = true;
    const bool sent = HandToDevices(built.bytes);
    m_sending = false;
    // The message becomes the last one; the other buffer takes the next build.
    m_lastBuilt ^= 1;
    return sent;
}

// Inline into each send, the model's above all: a turned knob sends one message per step.
__attribute__((always_inline)) inline bool CVeyMidiOut::SendVantor(uint8_t command, const CVeyAddress& address,
                                                                  const uint8_t* payload, size_t size, bool limited)
{
    const uint32_t value = static_cast<uint32_t>(address.Get());
    // Built in place into the buffer that is not the last message, which keeps its capacity.
    CBuiltMessage& built = m_built[m_lastBuilt ^ 1];
    if (m_sending || built.frameChanges != GetFrameChanges() || built.address != value || built.dataSize != size ||
        built.command != command)
    {
        if (limited && size + CVeyMidiOut::GetDt1FrameSize() > kVeyMaxMessageSize)
            return false;
        return m_sending ? SendNestedVantor(command, value, payload, size)
                         : SendNewVantor(built, command, value, payload, size);
    }
    if (limited && !built.withinLimit)
        return false;
    // The start is in place already (a turned knob's step): the data and checksum follow it. The
    // start was sendable when it was written, and the command is one of ours.
    if (WriteVantorData(built.bytes.data() + built.dataAt, built.addressSum, payload, size) & 0x80)
        return false;
    return HandOverBuilt(built);
}

bool CVeyMidiOut::SendDt1(const CVeyAddress& address, const ML::Bytes& data)
{
    return SendVantor(ML::CVantorMessage::kDt1, address, data.data(), data.size());
}

bool CVeyMidiOut::SendRq1(const CVeyAddress& address, const CVeyAddress& size)
{
    std::array<uint8_t, 4> packed{};
    const size_t packedSize = size.ToBytes(m_addressSize, packed.data());
    return SendVantor(ML::CVantorMessage::kRq1, address, packed.data(), packedSize);
}

bool CVeyMidiOut::SendDt1(CVeyAddress address, const uint8_t* data, size_t size)
{
    return SendVantor(ML::CVantorMessage::kDt1, address, data, size);
}

bool CVeyMidiOut::SendDt1WithinLimit(CVeyAddress address, const uint8_t* data, size_t size)
{
    return SendVantor(ML::CVantorMessage::kDt1, address, data, size, true);
}

size_t CVeyMidiOut::GetDt1FrameSize() const
{
    // F0, maker, device, model ID (42h when the script gives none), command, address, checksum, F7.
    const size_t modelIdSize = m_modelId.empty() ? 1 : m_modelId.size();
    return 6 + modelIdSize + static_cast<size_t>(m_addressSize);
}

bool CVeyMidiOut::SendToDevices(const std::vector<uint8_t>& bytes)
{
    const bool allTook = HandToDevices(bytes);
    CBuiltMessage& last = m_built[m_lastBuilt];
    last.bytes = bytes;
    last.frameChanges = 0;
    return allTook;
}

bool CVeyMidiOut::HandToSeveralDevices(const std::vector<uint8_t>& bytes)
{
    // Copied first: a device's send may run a pump that changes the list. A port has a few
    // devices at most; those are copied without an allocation.
    const size_t count = m_devices.size();
    constexpr size_t kFew = 4;
    std::array<CVeyMidiOutDevice*, kFew> few{};
    std::vector<CVeyMidiOutDevice*> many;
    CVeyMidiOutDevice* const* devices = few.data();
    if (count <= kFew)
    {
        for (size_t i = 0; i < count; ++i)
            few[i] = m_devices[i];
    }
    else
        devices = (many = m_devices).data();
    bool allTook = true;
    for (size_t i = 0; i < count; ++i)
        allTook = devices[i]->Send(bytes) && allTook;
    return allTook;
}

void CVeyMidiOut::AttachDevice(CVeyMidiOutDevice* device)
{
    if (device && std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
        m_devices.push_back(device);
}

void CVeyMidiOut::DetachDevice(CVeyMidiOutDevice* device)
{
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
}
