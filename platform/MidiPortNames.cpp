// Port names as the settings keep them; built into the platform and into the RtMidi module, which
// both name ports.
#include "platform/MidiBackend.h"

#include <regex>

std::string StripAlsaPortNumbers(const std::string& name)
{
    static const std::regex numbers(" [0-9]+:[0-9]+$");
    return std::regex_replace(name, numbers, "");
}
