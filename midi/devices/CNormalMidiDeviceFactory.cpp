/*
 * Builds the program's MIDI device objects by name and, after each backend query (opening, or
 * listing input or output names), reports every MIDI system the backend names as not answering.
 * Each report goes to the notice sink set through SetNoticeOut, or to the trace output while none
 * is set. Open and Close always return true; problems only become text.
 */
#include "midi/devices/CNormalMidiDeviceFactory.h"

#include "midi/devices/CMidiInDevice.h"
#include "midi/devices/CMidiOutDevice.h"
#include "platform/MidiBackend.h"
#include "toolkit/gt/IndexedStringTable.h"
#include "toolkit/gt/TraceTextOut.h"

#include <atomic>

namespace
{
// Written by SetNoticeOut and read by TellSystemsNotAnswering; atomic, so the store and the load
// need no lock. Null sends notices to the trace output.
std::atomic<GT::ITextOut*> g_noticeOut{nullptr};
}

CNormalMidiDeviceFactory& CNormalMidiDeviceFactory::GetInstance()
{
    static CNormalMidiDeviceFactory factory;
    return factory;
}

bool CNormalMidiDeviceFactory::Open()
{
    // The port list itself is thrown away: the query only gives the backend the chance to record a
    // problem and any systems that do not answer.
    GetMidiBackend().GetInputPorts();
    const std::string problem = GetMidiBackend().GetProblem();
    if (!problem.empty())
        GetTraceTextOut().Printf("%s\n", problem.c_str());
    // After the query, so that systems it found not answering are reported now.
    TellSystemsNotAnswering();
    return true;
}

void CNormalMidiDeviceFactory::SetNoticeOut(GT::ITextOut* out) { g_noticeOut.store(out); }

std::string CNormalMidiDeviceFactory::DescribeSystemNotAnswering(const std::string& system)
{
    // Only the Japanese set gets Japanese text; any other selected set falls through to English.
    if (GetMessageTable().GetSelectedSet() == GT::CIndexedStringTable::kJapaneseSet)
        return "MIDI システム " + system + " が応答しないため、その MIDI 機器は一覧に表示されません。ほかの MIDI "
               "機器とプログラムのほかの機能はそのまま使えます。\n" + system +
               " を使っているプログラムを終了してから、「設定」－「MIDI機器の設定」で機器を選び直してください。"
               "それでも応答しない場合は、マニュアルの「MIDI システムが応答しない場合」をご覧ください。";
    return "The MIDI system " + system + " does not answer, so its MIDI devices are not listed. The other MIDI "
           "devices and the rest of the program work as before.\nEnd the programs that use " + system +
           ", then choose the devices again in \"Set Up MIDI Devices\". If it still does not answer, see \"When a "
           "MIDI system does not answer\" in the manual.";
}

void CNormalMidiDeviceFactory::TellSystemsNotAnswering()
{
    // One notice per system returned; an empty list writes nothing.
    for (const std::string& system : GetMidiBackend().TakeSystemsNotAnswering())
    {
        const std::string text = DescribeSystemNotAnswering(system);
        if (GT::ITextOut* out = g_noticeOut.load())
            out->Write(text);
        else
            GetTraceTextOut().Printf("%s\n", text.c_str());
    }
}

bool CNormalMidiDeviceFactory::Close()
{
    CloseIdleMidiClients();
    return true;
}

std::vector<std::string> CNormalMidiDeviceFactory::GetInputNames()
{
    std::vector<std::string> names = ML::CMMIn::GetInputNames();
    // Runs after the listing, which is the query that finds systems not answering.
    TellSystemsNotAnswering();
    return names;
}

std::vector<std::string> CNormalMidiDeviceFactory::GetOutputNames()
{
    std::vector<std::string> names = ML::CMMOut::GetOutputNames();
    TellSystemsNotAnswering();
    return names;
}

CVeyMidiInDevice* CNormalMidiDeviceFactory::CreateInputDevice(const std::string& name)
{
    // A new object on each call, even for a name already created.
    return new CMidiInDevice(name);
}

CVeyMidiOutDevice* CNormalMidiDeviceFactory::CreateOutputDevice(const std::string& name)
{
    return new CMidiOutDevice(name);
}
