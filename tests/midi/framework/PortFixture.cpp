/*
 * Implements the recording doubles, the fixture's default script and the steps that turn a script
 * into live ports. CRecordingOutDevice and CRecordingListener turn every byte sequence they get
 * into hex text, so tests can compare against literal strings. Create copies the five definition
 * lists into the CVeyScriptDefinitions singleton, registers the buffer manager's step before the
 * MIDI manager's, and then creates the managers. CreateWired then attaches the test's two
 * recorders and its listener to the ports by name. TearDown undoes both, and tests also call it
 * between cases and before any Create, so each run starts from empty definitions.
 */
#include "tests/midi/framework/PortFixture.h"

#include "midi/framework/CVeyMidiManager.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiStruct.h"
#include "midi/ml/CShortMessage.h"
#include "midi/ml/CVantorMessage.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyScriptDefinitions.h"
#include "model/VeyManagers.h"
#include "tests/midi/ml/HexBytes.h"

// Records the bytes before answering, so a device set to refuse (accept false) still shows what it
// was handed, and the port can see the refusal.
bool CRecordingOutDevice::Send(const std::vector<uint8_t>& bytes)
{
    sent.push_back(ToHex(bytes));
    return accept;
}

bool CRecordingListener::OnShortMessage(const ML::CShortMessage& message)
{
    // The prefix tells which callback fired, because the same bytes could reach more than one of
    // them.
    heard.push_back("short " + ToHex(message));
    return true;
}

bool CRecordingListener::OnLongMessage(const ML::CLongMessage& message)
{
    heard.push_back("long " + ToHex(message));
    return true;
}

bool CRecordingListener::OnDt1(const ML::CVantorMessage& message)
{
    heard.push_back("dt1 " + ToHex(message));
    return true;
}

namespace
{
// Attributes are added in the list's order. The ports read them in that order, and the diagnostic
// for a bad value read before the name depends on it.
CVeyElementDefinition Element(const std::string& type, const CVeyElementDefinition::CAttributes& attributes)
{
    CVeyElementDefinition element(type);
    for (const auto& attribute : attributes)
        element.Add(attribute.first, attribute.second);
    return element;
}
}

CFixtureScript::CFixtureScript()
{
    CVeyTypeDefinition block;
    block.SetTypeName("block");
    block.Add("name", "$name");
    block.Add("address", "$address");
    // Two leaves in this order: the tests address pan one byte past level within a block.
    block.GetLeafChildren().push_back(Element("int1x7", {{"name", "level"}}));
    block.GetLeafChildren().push_back(Element("int1x7", {{"name", "pan"}}));
    structTypes.push_back(block);

    CVeyTypeDefinition display;
    display.SetTypeName("display");
    display.Add("name", "$name");
    display.Add("address", "$address");
    // The size is written in hex: 14 gives the 20 characters the message value tests expect.
    display.GetLeafChildren().push_back(Element("string", {{"name", "message"}, {"size", "14"}}));
    structTypes.push_back(display);

    CVeyTypeDefinition root;
    root.SetTypeName("root");
    root.Add("name", "$name");
    root.Add("address", "$address");
    // Addresses are relative to the root, so common starts at 10 00 00 00, tone at 10 00 01 00 and
    // display at 10 00 02 00.
    root.GetStructuralChildren().push_back(Element("block", {{"name", "common"}, {"address", "00 00 00 00"}}));
    root.GetStructuralChildren().push_back(Element("block", {{"name", "tone"}, {"address", "00 00 01 00"}}));
    root.GetStructuralChildren().push_back(Element("display", {{"name", "display"}, {"address", "00 00 02 00"}}));
    structTypes.push_back(root);

    rootStructs.push_back(Element("root", {{"name", "fm"}, {"address", "10 00 00 00"}}));
    // The type name is empty here and for the ports. That is why the conversion diagnostics show
    // two blanks between "definitions" and "to".
    midiStructs.push_back(Element("", {{"name", "ms"}}));

    inputs.push_back(Element("", {{"name", "in"},
                                  {"modelID", "00 00 3C"},
                                  {"rootStructRef", "fm"},
                                  {"midiStructRef", "ms"},
                                  {"midiOutRef", "thru"}}));
    outputs.push_back(Element("", {{"name", "out"},
                                   {"modelID", "00 00 3C"},
                                   {"rootStructRef", "fm"},
                                   {"midiStructRef", "ms"},
                                   {"midiMessageValueRef", "fm.display.message"}}));
    // thru names no root struct, so the model never sends through it; it only forwards what "in"
    // receives.
    outputs.push_back(Element("", {{"name", "thru"}, {"modelID", "00 00 3C"}}));
}

bool CPortTest::Create(const CFixtureScript& script)
{
    CVeyScriptDefinitions& definitions = CVeyScriptDefinitions::GetInstance();
    // Clearing first keeps definitions from an earlier Create in the same test from mixing into
    // this one.
    definitions.Clear();
    definitions.GetBufferGroup().structTypes = script.structTypes;
    definitions.GetBufferGroup().rootStructs = script.rootStructs;
    definitions.GetBufferGroup().midiStructs = script.midiStructs;
    definitions.GetMidiGroup().inputs = script.inputs;
    definitions.GetMidiGroup().outputs = script.outputs;
    // The buffer manager's step is registered first. The MIDI ports resolve root and MIDI structs
    // by name while they are created.
    CVeyBufferManager::RegisterManagerStep();
    CVeyMidiManager::RegisterManagerStep();
    return VeyCreateManagers();
}

void CPortTest::CreateWired(const CFixtureScript& script)
{
    // ASSERT_TRUE only leaves this function, not the test. The ports below are dereferenced
    // without a check, which is sound only once Create has succeeded.
    ASSERT_TRUE(Create(script));
    CVeyMidiOutputs::GetInstance().Find("out")->AttachDevice(&m_out);
    CVeyMidiOutputs::GetInstance().Find("thru")->AttachDevice(&m_thru);
    CVeyMidiInputs::GetInstance().Find("in")->SetListener(&m_listener);
}

void CPortTest::TearDown()
{
    // The recording devices belong to the test, not to the device lists: detach them first.
    for (CVeyMidiOut& output : CVeyMidiOutputs::GetInstance())
        output.DetachAllDevices();
    // Tests call this between their own cases and before any Create, so it has to hold when the
    // port lists and managers are already empty.
    VeyDestroyManagers();
    CVeyScriptDefinitions::GetInstance().Clear();
}
