/*
 * Builds, reads and prints the maker's system-exclusive messages, keeping a six-entry table of
 * where device ID, model ID, command, address, data and checksum lie in the byte vector inherited
 * from CLongMessage. Every write goes through SetField, which splices the new bytes in and shifts
 * the offsets of all later fields, so the table stays in step with the bytes. Every read goes
 * through FieldBegin, which clips the table entry to the current size. Parse fills the table from
 * received bytes instead, and a builder sets the fields before calling UpdateChecksum, since no
 * setter touches the checksum byte.
 */
#include "midi/ml/CVantorMessage.h"

#include "toolkit/gt/TextOut.h"

#include <algorithm>
#include <cstring>

namespace ML
{
const Bytes& CVantorMessage::Rq1Command()
{
    // Built once on first use and returned by reference, so callers can compare a command with
    // FieldEquals without making a vector each time.
    static const Bytes command{kRq1};
    return command;
}

const Bytes& CVantorMessage::Dt1Command()
{
    static const Bytes command{kDt1};
    return command;
}

CVantorMessage::CVantorMessage()
{
    // Qualified so that this class's Reset runs; inside a constructor a virtual call reaches no
    // derived override anyway.
    CVantorMessage::Reset();
}

void CVantorMessage::Reset()
{
    CLongMessage::Reset();
    // Device, model and command take one byte each at 2, 3 and 4, and the command byte is kDt1.
    assign({0xF0, 0x41, 0x7F, 0x42, 0x12, 0xF7});
    // Address, data and checksum all start empty at offset 5, the index of the F7, so a later
    // SetField inserts them just before it.
    m_fields = {{{2, 1}, {3, 1}, {4, 1}, {5, 0}, {5, 0}, {5, 0}}};
}

// Replaces the field's bytes in place and moves every later field by the change in length. Example
// on a reset message: SetAddress with three bytes inserts them at 5 and moves data and checksum
// from 5 to 8; SetData with two bytes then moves the checksum to 10, where the F7 now sits.
void CVantorMessage::SetField(EField field, const Bytes& bytes)
{
    CField& f = m_fields[field];
    // Clipping keeps erase and insert inside the vector even if the table disagrees with the
    // bytes.
    const size_t offset = std::min(static_cast<size_t>(f.offset), size());
    const size_t length = std::min(static_cast<size_t>(f.length), size() - offset);
    erase(begin() + offset, begin() + offset + length);
    insert(begin() + offset, bytes.begin(), bytes.end());
    // Taken from the stored length, not the clipped one, so later offsets shift by the length the
    // table held.
    const int32_t difference = static_cast<int32_t>(bytes.size()) - f.length;
    f.length = static_cast<int32_t>(bytes.size());
    for (int later = field + 1; later < kFieldCount; ++later)
        m_fields[later].offset += difference;
}

// Returns a pointer into the message and the field's length; an offset past the end yields the end
// pointer and length 0, so callers check the length before reading.
const uint8_t* CVantorMessage::FieldBegin(EField field, size_t& length) const
{
    const CField& f = m_fields[field];
    const size_t offset = std::min(static_cast<size_t>(f.offset), size());
    length = std::min(static_cast<size_t>(f.length), size() - offset);
    return data() + offset;
}

bool CVantorMessage::FieldEquals(EField field, const Bytes& bytes) const
{
    size_t length = 0;
    const uint8_t* first = FieldBegin(field, length);
    // The lengths are compared first, so std::equal never reads past either side.
    return length == bytes.size() && std::equal(first, first + length, bytes.begin());
}

Bytes CVantorMessage::FieldBytes(EField field) const
{
    size_t length = 0;
    const uint8_t* first = FieldBegin(field, length);
    return Bytes(first, first + length);
}

void CVantorMessage::SetModelId(const Bytes& bytes)
{
    if (!bytes.empty())
        SetField(kModelId, bytes);
}

void CVantorMessage::SetCommand(const Bytes& bytes)
{
    if (!bytes.empty())
        SetField(kCommand, bytes);
}

void CVantorMessage::SetAddress(const Bytes& bytes)
{
    SetField(kAddress, bytes);
}

void CVantorMessage::SetData(const Bytes& bytes)
{
    SetField(kData, bytes);
}

bool CVantorMessage::SetDeviceId(uint8_t id)
{
    SetField(kDeviceId, Bytes{id});
    // Any byte value is stored as given, so this returns true in every case.
    return true;
}

Bytes CVantorMessage::GetModelId() const
{
    return FieldBytes(kModelId);
}

Bytes CVantorMessage::GetCommand() const
{
    return FieldBytes(kCommand);
}

Bytes CVantorMessage::GetAddress() const
{
    return FieldBytes(kAddress);
}

Bytes CVantorMessage::GetData() const
{
    return FieldBytes(kData);
}

size_t CVantorMessage::GetDataLength() const
{
    size_t length = 0;
    FieldBegin(kData, length);
    return length;
}

int CVantorMessage::GetDeviceId() const
{
    size_t length = 0;
    const uint8_t* first = FieldBegin(kDeviceId, length);
    // -1 marks a missing byte; no stored byte value can equal it.
    return length > 0 ? *first : -1;
}

int CVantorMessage::GetChecksum() const
{
    size_t length = 0;
    const uint8_t* first = FieldBegin(kChecksum, length);
    return length > 0 ? *first : -1;
}

// Example: address 10 00 00 and data 01 sum to 11h; 0 - 11h masked to seven bits is 6Fh, and 11h +
// 6Fh = 80h, whose low seven bits are 0. The result lies in 0..7Fh, so it never equals
// kNoChecksum.
int CVantorMessage::ComputeChecksum() const
{
    size_t addressLength = 0;
    size_t dataLength = 0;
    const uint8_t* address = FieldBegin(kAddress, addressLength);
    const uint8_t* payload = FieldBegin(kData, dataLength);
    if (addressLength == 0 && dataLength == 0)
        return kNoChecksum;
    // The fields lie side by side in a parsed or built message: one run over both.
    const uint32_t sum = address + addressLength == payload
                             ? SumBytes(address, addressLength + dataLength)
                             : SumBytes(address, addressLength) + SumBytes(payload, dataLength);
    // Unsigned negation wraps modulo 2^32, a multiple of 128, so a sum that has itself wrapped
    // still gives the right low seven bits.
    return static_cast<int>((0u - sum) & 0x7F);
}

uint32_t CVantorMessage::SumBytes(const uint8_t* bytes, size_t count)
{
    // Eight bytes at a time, the even and the odd ones added as four 16-bit lanes: a lane gains
    // at most 2 * FFh a word, so 128 words fill none past FFFFh and no carry crosses a lane.
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    constexpr size_t kWordsPerRun = 128;
    uint32_t sum = 0;
    while (count >= 8)
    {
        const size_t words = std::min(count / 8, kWordsPerRun);
        uint64_t lanes = 0;
        for (size_t i = 0; i < words; ++i)
        {
            uint64_t word;
            // memcpy lets a run start at any alignment; the order of bytes within the word does
            // not matter, because every byte ends up in the sum.
            std::memcpy(&word, bytes + 8 * i, 8);
            // The mask picks bytes 0, 2, 4 and 6 into the low half of each lane; after the shift
            // by 8 it picks bytes 1, 3, 5 and 7.
            lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
        }
        // Folds the four lanes into the running total before the next run starts from empty lanes.
        sum += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) +
                                     (lanes >> 48));
        bytes += 8 * words;
        count -= 8 * words;
    }
    // The last zero to seven bytes are added one at a time.
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return sum;
}

void CVantorMessage::UpdateChecksum()
{
    // Call once address and data are final: the byte is rebuilt from them, and removed when both
    // are empty.
    const int checksum = ComputeChecksum();
    if (checksum == kNoChecksum)
        SetField(kChecksum, {});
    else
        SetField(kChecksum, Bytes{static_cast<uint8_t>(checksum)});
}

bool CVantorMessage::Parse(const Bytes& bytes, int32_t addressSize)
{
    return Parse(bytes.data(), bytes.size(), addressSize);
}

// Example with addressSize 3: F0 41 10 00 42 12 40 00 7F 01 40 F7 (12 bytes) gives device {2,1},
// model 00 42 at {3,2}, command 12 at {5,1}, address {6,3}, data 01 at {9,1} and checksum {10,1}.
bool CVantorMessage::Parse(const uint8_t* bytes, size_t count, int32_t addressSize)
{
    if (!IsValidSysex(bytes, count) || count < 6)
        return false;
    const size_t last = count - 1;   // the F7
    std::array<CField, kFieldCount> fields{};
    fields[kDeviceId] = {2, 1};

    // Model ID and command: any number of 00h bytes and one non-zero byte each.
    size_t end = 3;
    // Stops at the first non-zero byte, which ends the model ID, or at the F7.
    while (end < last && bytes[end] == 0)
        ++end;
    if (end + 3 > count)   // its last byte must lie at index count - 3 or lower
        return false;
    fields[kModelId] = {3, static_cast<int32_t>(end - 3 + 1)};

    const size_t commandBegin = end + 1;
    end = commandBegin;
    while (end < last && bytes[end] == 0)
        ++end;
    // The command's last byte must leave room for the F7.
    if (end + 2 > count)
        return false;
    fields[kCommand] = {static_cast<int32_t>(commandBegin), static_cast<int32_t>(end - commandBegin + 1)};

    const size_t addressBegin = end + 1;
    const size_t addressLength = addressSize > 0 ? static_cast<size_t>(addressSize) : 0;
    // With an address, its bytes must leave room for at least the checksum and the F7; without
    // one, the command must not reach the F7.
    if (addressSize > 0 ? addressBegin + addressLength + 2 > count : addressBegin > last)
        return false;
    fields[kAddress] = {static_cast<int32_t>(addressBegin), static_cast<int32_t>(addressLength)};

    const size_t dataBegin = addressBegin + addressLength;
    size_t dataLength = 0;
    // Without an address, a message that ends right after the command has no data and no checksum;
    // otherwise everything up to the byte before the F7 is data, and that byte is the checksum.
    if (addressSize > 0 || dataBegin != last)
    {
        if (dataBegin > count - 2)
            return false;
        dataLength = count - 2 - dataBegin;
    }
    fields[kData] = {static_cast<int32_t>(dataBegin), static_cast<int32_t>(dataLength)};

    const bool hasChecksum = addressSize > 0 || dataLength > 0;
    fields[kChecksum] = {static_cast<int32_t>(dataBegin + dataLength), hasChecksum ? 1 : 0};

    assign(bytes, bytes + count);
    m_fields = fields;
    return true;
}

void CVantorMessage::Dump(GT::ITextOut& out) const
{
    std::string text;
    if (size() >= 2)
        AppendHexBytes(text, data(), 2);
    for (EField field : {kDeviceId, kModelId, kCommand})
    {
        size_t length = 0;
        const uint8_t* first = FieldBegin(field, length);
        AppendHexBytes(text, first, length);
    }
    text += '\n';
    text += "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n";

    size_t addressLength = 0;
    const uint8_t* address = FieldBegin(kAddress, addressLength);
    AppendHexBytes(text, address, addressLength);
    text += '\n';

    // The data continues the address's 16-column grid.
    size_t dataLength = 0;
    const uint8_t* payload = FieldBegin(kData, dataLength);
    if (dataLength > 0)
    {
        // Example: an address ending in 0Dh starts the data at column 13 after thirteen
        // three-character blanks; the third data byte fills column 15 and ends the line.
        size_t column = addressLength > 0 ? (address[addressLength - 1] & 0x0F) : 0;
        for (size_t i = 0; i < column; ++i)
            text += "   ";
        for (size_t i = 0; i < dataLength; ++i)
        {
            AppendHexBytes(text, payload + i, 1);
            if (++column == 16)
            {
                text += '\n';
                column = 0;
            }
        }
        if (column != 0)
            text += '\n';
    }

    const int checksum = GetChecksum();
    // A message without a checksum prints FFh in its place, and an empty one prints F7 as its last
    // byte.
    const uint8_t tail[2] = {static_cast<uint8_t>(checksum < 0 ? 0xFF : checksum),
                             static_cast<uint8_t>(empty() ? 0xF7 : back())};
    AppendHexBytes(text, tail, 2);
    // Turns the last character appended into the line break.
    text.back() = '\n';
    out.Write(text);
}
}
