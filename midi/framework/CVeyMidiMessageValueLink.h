#pragma once
// Shows the last message a MIDI output sent as hex text in a text value of the model
// ("midiMessageValueRef"); refreshed at the end of every flush of the buffer manager.
#include "midi/ml/CMessage.h"
#include "model/CVeyValueRef.h"
#include "model/IVeyModelLinks.h"

#include <array>
#include <cstdint>
#include <string>

class CVeyBufferManager;
class CVeyMidiOut;
class CVeyMidiOutputs;

class CVeyMidiMessageValueLink : public IVeyMidiMessageValueLink
{
public:
    // Messages longer than this are not shown.
    static constexpr size_t kMaxShownMessage = 256;

    CVeyMidiMessageValueLink();

    // Stores both and resolves the value name; false when no value answers.
    bool Bind(CVeyMidiOut* output, const std::string& valueName);

    // "%02X" bytes separated by blanks, padded with blanks to the value's size; the value is set
    // and marked changed only when the text fits and differs.
    void Update() override;
    // The value's text without its trailing blanks.
    std::string GetText() const override;

    CVeyMidiOut* GetOutput() const { return m_output; }
    CVeyValue* GetValue() const { return m_valueRef.GetValue(); }

private:
    // Update's way for all but a message as long as the one shown in bytes nobody else wrote: Show,
    // and the value marked changed when it changed.
    void ShowAndMark(CVeyValue& value, const ML::Bytes& message);
    // Update's way for a message longer than sixteen bytes, as long as the one shown in bytes
    // nobody else wrote.
    void ShowChangedWordsAndMark(CVeyValue& value, const ML::Bytes& message);
    // ShowAndMark without the marking: the message is shown when it fits. True when the value
    // changed.
    bool Show(CVeyValue& value, const ML::Bytes& message);
    // The padded text of `message` through the text of a value without bytes; `size` is the
    // value's. True when it changed.
    bool ShowAsText(CVeyValue& value, const ML::Bytes& message, size_t size);
    // The same into the bytes of a value that holds its text in its bytes, as a value with bytes
    // does: compared in full and written where they differ, whatever they held.
    bool ShowWhole(CVeyValue& value, const ML::Bytes& message, size_t size);
    // The same for bytes that still hold m_shown's text, for a message of another length than
    // the one shown or a short one: the digits of the bytes that differ are written, and blanks
    // where a longer message was.
    bool ShowOtherLength(CVeyValue& value, const ML::Bytes& message);

    // Both live as long as the program: asked for once, not on every flush.
    CVeyMidiOutputs& m_outputs;
    CVeyBufferManager& m_manager;
    CVeyMidiOut* m_output = nullptr;
    CVeyValueRef m_valueRef;
    std::string m_blanks;   // what the value holds after the digits, kept to compare with

    // What this link last wrote into the value's bytes, valid while their leaf's write count is
    // the one it had right after: a value is shown hundreds of bytes long, and a changed value
    // usually changes two bytes of the message (its data and the checksum).
    struct CShown
    {
        const uint8_t* bytes = nullptr;   // the value's bytes; null while nothing is known
        uint32_t leafWrites = 0;
        size_t count = 0;
        std::array<uint8_t, kMaxShownMessage> message{};
    };
    CShown m_shown;
};
