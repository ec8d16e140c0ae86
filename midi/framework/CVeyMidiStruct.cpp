/*
 * Presents MIDI channel traffic as model values. Each channel record holds a note array, one value
 * per controller, 14-bit pairs built on two controllers each, and a received value.
 * ReceiveShortMessage decodes an incoming channel message into those values and reports the
 * changed ones to the buffer manager. Transmit on a value sends it as note or control-change
 * messages through the root struct's MIDI output. Channels and their values exist only after
 * Attach, and FindValue and ReceiveShortMessage find nothing before it.
 */
#include "midi/framework/CVeyMidiStruct.h"

#include "midi/framework/CVeyMidi.h"
#include "model/CVeyBufferManager.h"
#include "model/VeyMidiStructElements.h"
#include "toolkit/gt/TextOut.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace
{
// High nibbles of channel status bytes; the low nibble carries the channel.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;

// Definition order inside a channel's list: note, cc[0..119], cc2[0..31], received.
constexpr size_t kCcFirst = 1;
// Positions in the list that InternChannelDefinitions returns; they must follow its push order.
constexpr size_t kCc2First = kCcFirst + CVeyMidiStruct::kCcCount;
constexpr size_t kReceivedIndex = kCc2First + CVeyMidiStruct::kCc2Count;

// Interned once per Attach and shared by every channel. The note range runs negative because a
// note-off is kept as minus its velocity. A pair's 0 to 16383 is 128 × 128 − 1, the range of two
// 7-bit bytes.
std::vector<const CVeyValueDefinition*> InternChannelDefinitions()
{
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    auto intern = [&manager](const std::string& name, int32_t encoding, int32_t min, int32_t max) {
        CVeyValueDefinition definition;
        definition.name = name;
        definition.encoding = encoding;
        definition.min = min;
        definition.max = max;
        return manager.InternValueDefinition(definition);
    };
    std::vector<const CVeyValueDefinition*> definitions;
    definitions.push_back(intern("note", CVeyValueDefinition::kArray, -127, 127));
    for (int i = 0; i < CVeyMidiStruct::kCcCount; ++i)
        definitions.push_back(intern(MakeArrayElementName("cc", i), CVeyValueDefinition::kInt1x7, 0, 127));
    for (int i = 0; i < CVeyMidiStruct::kCc2Count; ++i)
        definitions.push_back(intern(MakeArrayElementName("cc2", i), CVeyValueDefinition::kInt2x7, 0, 16383));
    definitions.push_back(intern("received", CVeyValueDefinition::kInt1x7, 0, 1));
    return definitions;
}

// "<prefix>[<decimal>]" with nothing else; the number, or -1.
int ParseIndexed(std::string_view text, const char* prefix)
{
    const size_t prefixLength = std::char_traits<char>::length(prefix);
    // The shortest match is prefix, '[', one digit, ']'. "cc2[5]" tried against "cc" fails here,
    // because the character after the prefix is '2', not '['.
    if (text.size() < prefixLength + 3 || text.compare(0, prefixLength, prefix) != 0 || text[prefixLength] != '[' ||
        text.back() != ']')
        return -1;
    int number = 0;
    for (size_t i = prefixLength + 1; i + 1 < text.size(); ++i)
    {
        // Refused past 1000 before the multiply, so the number stays at most 10009 and cannot
        // overflow.
        if (!std::isdigit(static_cast<unsigned char>(text[i])) || number > 1000)
            return -1;
        number = number * 10 + (text[i] - '0');
    }
    // Names match exactly: "cc[07]" is not "cc[7]".
    return MakeArrayElementName(prefix, number) == text ? number : -1;
}

std::unique_ptr<CVeyStruct> CreateMidiStruct()
{
    return std::make_unique<CVeyMidiStruct>();
}
}

// ---------------------------------------------------------------------------------------------
// Channel values

bool CVeyMidiChannelValue::Attach(CVeyStruct* parent)
{
    m_parent = parent;
    return true;
}

void CVeyMidiChannelValue::DumpContents(GT::ATextOut& out) const
{
    out.Write("<value>\n");
    out.Indent(4);
    CVeyValue::DumpContents(out);
    out.Indent(-4);
    out.Write("</value>\n");
}

bool CVeyMidiChannelValue::SendShort(uint8_t status, uint8_t data1, uint8_t data2) const
{
    // Only a parent that is a root struct with a MIDI output can send; otherwise nothing goes out
    // and the result is false.
    const auto* midiStruct = dynamic_cast<const CVeyRootStruct*>(m_parent);
    auto* output = midiStruct ? dynamic_cast<CVeyMidiOut*>(midiStruct->GetMidiOut()) : nullptr;
    if (!output)
        return false;
    // Data bytes stay below 80h, or a receiver would take them for a status.
    const uint8_t bytes[3] = {static_cast<uint8_t>(status | (GetChannel() & 0x0F)), static_cast<uint8_t>(data1 & 0x7F),
                              static_cast<uint8_t>(data2 & 0x7F)};
    // Example: a note-on (90h) on channel 2 for key 60 at velocity 100 sends 92h 3Ch 64h.
    return output->SendToDevices(std::vector<uint8_t>(bytes, bytes + 3));
}

CVeyMidiNoteValue::CVeyMidiNoteValue(const CVeyValueDefinition* definition) : CVeyMidiChannelValue(definition)
{
    // Every key starts as sent, so Transmit sends nothing until SetArray changes a key.
    m_sent.fill(true);
}

void CVeyMidiNoteValue::MoveToEnd(uint8_t key)
{
    // Each key appears at most once, with the latest change last.
    m_changeOrder.erase(std::remove(m_changeOrder.begin(), m_changeOrder.end(), key), m_changeOrder.end());
    m_changeOrder.push_back(key);
}

void CVeyMidiNoteValue::SetArray(const std::vector<int32_t>& states)
{
    // Entries past the key count are ignored, and a shorter array leaves the remaining keys as
    // they were. A key whose state differs is stored, marked for sending and moved to the end of
    // the change order.
    const size_t count = std::min(states.size(), static_cast<size_t>(kKeyCount));
    for (size_t key = 0; key < count; ++key)
    {
        if (states[key] == m_states[key])
        {
            m_sent[key] = true;
            continue;
        }
        MoveToEnd(static_cast<uint8_t>(key));
        m_sent[key] = false;
        m_states[key] = states[key];
    }
}

std::vector<int32_t> CVeyMidiNoteValue::GetArray() const
{
    return std::vector<int32_t>(m_states.begin(), m_states.end());
}

void CVeyMidiNoteValue::Receive(uint8_t key, int32_t state)
{
    // Masked so that any byte indexes within the arrays. A received key is marked sent, so
    // Transmit does not echo it back.
    key &= 0x7F;
    m_states[key] = state;
    m_sent[key] = true;
    MoveToEnd(key);
}

bool CVeyMidiNoteValue::Transmit()
{
    const auto* root = dynamic_cast<const CVeyRootStruct*>(GetParent());
    // Without an output nothing is sent and pending keys stay pending.
    if (!root || !root->GetMidiOut())
        return false;
    bool allSent = true;
    for (int key = 0; key < kKeyCount; ++key)
    {
        if (m_sent[key])
            continue;
        // Pending keys go out in key order, not change order. The note-off velocity is negated in
        // 64 bits, so even the most negative state clamps to 127. For example, state -64 sends a
        // note-off at velocity 64 and state 0 a note-off at velocity 0.
        const int32_t state = m_states[key];
        // Velocities are clamped into a data byte; a note-on always has a velocity of at least 1.
        if (state >= 1)
            allSent = SendShort(kNoteOn, static_cast<uint8_t>(key), static_cast<uint8_t>(std::min(state, 127))) && allSent;
        else
            allSent = SendShort(kNoteOff, static_cast<uint8_t>(key),
                                static_cast<uint8_t>(std::min(-static_cast<int64_t>(state), int64_t{127}))) &&
                      allSent;
        // Marked sent even when its send failed; the failure shows only in the result.
        m_sent[key] = true;
    }
    return allSent;
}

CVeyMidiCcValue::CVeyMidiCcValue(const CVeyValueDefinition* definition, uint8_t controller)
    : CVeyMidiChannelValue(definition), m_controller(controller)
{
}

bool CVeyMidiCcValue::Transmit()
{
    return SendShort(kControlChange, m_controller, m_data);
}

void CVeyMidiCcValue::DumpContents(GT::ATextOut& out) const
{
    out.Write("<value>\n");
    out.Indent(4);
    CVeyValue::DumpContents(out);
    out.Printf("<ccId>%d<ccId>\n", m_controller);
    out.Printf("<data>%d<data>\n", m_data);
    out.Indent(-4);
    out.Write("</value>\n");
}

CVeyMidiCc2Value::CVeyMidiCc2Value(const CVeyValueDefinition* definition, CVeyMidiCcValue* msb, CVeyMidiCcValue* lsb)
    : CVeyMidiChannelValue(definition), m_msb(msb), m_lsb(lsb)
{
}

void CVeyMidiCc2Value::SetNumber(int32_t number)
{
    // Shifts and masks, so that a negative number still gives two data bytes.
    m_msb->SetNumber((number >> 7) & 0x7F);
    // E.g. 300 stores 2 in the MSB value and 44 in the LSB value, as 2 × 128 + 44 = 300.
    m_lsb->SetNumber(number & 0x7F);
}

int32_t CVeyMidiCc2Value::GetNumber() const
{
    // Rebuilt from the two controllers, so a CC received on either one shows here at once.
    return m_msb->GetNumber() * 128 + m_lsb->GetNumber();
}

bool CVeyMidiCc2Value::Transmit()
{
    // MSB first; the LSB is sent only when the MSB send succeeded.
    return m_msb->Transmit() && m_lsb->Transmit();
}

// ---------------------------------------------------------------------------------------------
// The struct

CVeyMidiStruct::CChannel::CChannel(uint8_t channelNumber, const std::vector<const CVeyValueDefinition*>& definitions)
    : number(channelNumber), note(definitions[0]), received(definitions[kReceivedIndex])
{
    // cc must not grow after the pairs are built, because each pair keeps the addresses of two of
    // its elements.
    cc.reserve(kCcCount);
    for (int i = 0; i < kCcCount; ++i)
        cc.emplace_back(definitions[kCcFirst + static_cast<size_t>(i)], static_cast<uint8_t>(i));
    cc2.reserve(kCc2Count);
    // Pair i joins controller i as MSB with controller i + 32 as LSB.
    for (int i = 0; i < kCc2Count; ++i)
        cc2.emplace_back(definitions[kCc2First + static_cast<size_t>(i)], &cc[static_cast<size_t>(i)],
                         &cc[static_cast<size_t>(i) + 32]);
}

template <class TVisit>
bool CVeyMidiStruct::CChannel::ForEachValue(TVisit visit)
{
    // Visits in definition order and stops at the first visit that returns false.
    if (!visit(note))
        return false;
    for (CVeyMidiCcValue& value : cc)
    {
        if (!visit(value))
            return false;
    }
    for (CVeyMidiCc2Value& value : cc2)
    {
        if (!visit(value))
            return false;
    }
    return visit(received);
}

void CVeyMidiStruct::RegisterCreator()
{
    // The struct itself and, on each channel, the note, the controllers, the pairs and the
    // received value.
    constexpr uint64_t kElements = 1 + kChannelCount * (kReceivedIndex + 1);
    VeySetMidiStructCreator(&CreateMidiStruct);
    VeySetMidiStructElements(kElements);
}

bool CVeyMidiStruct::Attach(CVeyStruct*)
{
    const std::vector<const CVeyValueDefinition*> definitions = InternChannelDefinitions();
    // Rebuilds every channel, so values found before a second Attach are gone.
    m_channels.clear();
    for (int c = 0; c < kChannelCount; ++c)
    {
        // Each channel lives on the heap, so the channel number whose address every value keeps
        // stays put while m_channels grows.
        auto channel = std::make_unique<CChannel>(static_cast<uint8_t>(c), definitions);
        CChannel& record = *channel;
        m_channels.push_back(std::move(channel));
        const bool attached = record.ForEachValue([this, &record](CVeyMidiChannelValue& value) {
            value.SetChannel(&record.number);
            return value.Attach(this);
        });
        // A failed value leaves the channels made so far in place.
        if (!attached)
            return false;
    }
    return true;
}

std::unique_ptr<CVeyStruct> CVeyMidiStruct::Clone() const
{
    // Only the definition is copied; the copy has no channels until its own Attach.
    auto copy = std::make_unique<CVeyMidiStruct>();
    copy->SetDefinition(GetDefinition());
    return copy;
}

CVeyMidiStruct::CChannel* CVeyMidiStruct::GetChannel(int channel) const
{
    // Also turns ParseIndexed's -1 into null.
    if (channel < 0 || static_cast<size_t>(channel) >= m_channels.size())
        return nullptr;
    return m_channels[static_cast<size_t>(channel)].get();
}

bool CVeyMidiStruct::FindStruct(const std::string& path, CVeyStruct*& found)
{
    // Matches only the struct's own name; no channel is a struct.
    if (path != GetName())
        return false;
    found = this;
    return true;
}

bool CVeyMidiStruct::FindValue(std::string_view path, CVeyValue*& value)
{
    std::string_view rest;
    // The rest must read "ch[<n>].<value>", e.g. "ch[3].cc2[5]" for pair 5 of channel 3.
    if (!MatchPathPrefix(path, GetName(), rest))
        return false;
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos)
        return false;
    CChannel* channel = GetChannel(ParseIndexed(rest.substr(0, dot), "ch"));
    if (!channel)
        return false;
    const std::string_view name = rest.substr(dot + 1);
    if (name == "note")
    {
        value = &channel->note;
        return true;
    }
    if (name == "received")
    {
        value = &channel->received;
        return true;
    }
    const int cc = ParseIndexed(name, "cc");
    if (cc >= 0 && cc < kCcCount)
    {
        value = &channel->cc[static_cast<size_t>(cc)];
        return true;
    }
    // cc2 names fail the "cc" parse above, so the order of the two tries does not matter.
    const int cc2 = ParseIndexed(name, "cc2");
    if (cc2 >= 0 && cc2 < kCc2Count)
    {
        value = &channel->cc2[static_cast<size_t>(cc2)];
        return true;
    }
    return false;
}

void CVeyMidiStruct::DumpContents(GT::ATextOut& out) const
{
    out.Write("<midiStruct>\n");
    out.Indent(4);
    out.Printf("<name>%s</name>\n", GetName().c_str());
    for (const auto& channel : m_channels)
    {
        out.Write("<value>\n");
        out.Indent(4);
        channel->note.DumpContents(out);
        for (const CVeyMidiCcValue& value : channel->cc)
            value.DumpContents(out);
        for (const CVeyMidiCc2Value& value : channel->cc2)
            value.DumpContents(out);
        out.Indent(-4);
        out.Write("</value>\n");
    }
    out.Indent(-4);
    out.Write("</midiStruct>\n");
}

bool CVeyMidiStruct::ReceiveShortMessage(uint32_t packed)
{
    // The status sits in the low byte: 0x00403C90 is a note-on on channel 0 for key 3Ch at
    // velocity 40h.
    const uint8_t status = static_cast<uint8_t>(packed);
    const uint8_t data1 = static_cast<uint8_t>(packed >> 8);
    const uint8_t data2 = static_cast<uint8_t>(packed >> 16);
    // A first byte below 80h is no status, and F0h and above are system messages, not channel
    // messages.
    if (status < 0x80 || status >= 0xF0)
        return false;
    // A key or controller number of 80h or more would index past the channel's values.
    if (data1 >= 0x80 || data2 >= 0x80)
        return false;
    // Null when the channel number is past the channels built.
    CChannel* channel = GetChannel(status & 0x0F);
    if (!channel)
        return false;

    CVeyValueList changed;
    switch (status & 0xF0)
    {
    case kNoteOff:
        // Kept as minus the velocity, so a note-off stays apart from a note-on. A note-on of
        // velocity 0 is kept as 0, which Transmit sends as a note-off.
        channel->note.Receive(data1, -static_cast<int32_t>(data2));
        changed.push_back(&channel->note);
        break;
    case kNoteOn:
        channel->note.Receive(data1, data2);
        changed.push_back(&channel->note);
        break;
    case kControlChange:
        // A controller at or past the count sets nothing, but received is still reported.
        if (data1 < kCcCount)
        {
            channel->cc[data1].SetNumber(data2);
            changed.push_back(&channel->cc[data1]);
            // A new MSB clears its LSB. E.g. CC 7 at 100 sets cc[7] to 100 and cc[39] to 0, so
            // pair 7 reads 12800; a later CC 39 at 5 makes it 12805.
            if (data1 < 32)
            {
                channel->cc[data1 + 32u].SetNumber(0);
                changed.push_back(&channel->cc[data1 + 32u]);
            }
            // Controllers 0 to 63 each belong to a pair, which is reported changed as well.
            if (data1 < 64)
                changed.push_back(&channel->cc2[data1 % 32u]);
        }
        break;
    default:
        break;   // key pressure, program change, channel pressure, pitch bend: no value takes data
    }
    // Reported for every channel message that got this far, including those that set no value.
    changed.push_back(&channel->received);
    return CVeyBufferManager::GetInstance().OnValuesReceived(changed);
}

bool CVeyMidiStruct::ReceiveUniversal(const std::vector<uint8_t>&)
{
    // Universal messages are not taken here.
    return false;
}
