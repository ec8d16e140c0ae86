// Writes the files that travel with the editor's script, both from the script's own defaults:
//   q9_make_initial_data SCRIPT INITIAL_DATA_Q9E MEMORY_MAP_HEADER
// - the editor's initial data file (the "fm" image, as the editor's data-file writer saves it);
// - a C++ header with the instrument's memory (every leaf of "fm" with its address and initial
//   bytes, and the addresses of the write handshake), for the simulated instrument.
// Any diagnostic while reading the script fails the build.
#include "midi/framework/VeyScriptMemory.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyDataFile.h"
#include "model/CVeyStruct.h"
#include "model/CVeyValue.h"
#include "model/VeyManagers.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
int32_t AbsoluteAddress(const std::string& path)
{
    CVeyValue* value = CVeyBufferManager::GetInstance().FindValueOrNull(path);
    if (!value)
        return -1;
    int32_t address = value->GetAddressRange().begin;
    for (const CVeyStruct* s = value->GetParent(); s; s = s->GetParent())
        address += s->GetAddressRange().begin;
    return address;
}

bool Fail(const std::string& what)
{
    std::fprintf(stderr, "q9_make_initial_data: %s\n", what.c_str());
    return false;
}

bool WriteMemoryMap(const std::string& path, const std::vector<SVeyMemoryLeaf>& leaves)
{
    std::ostringstream out;
    out << "// Made by q9_make_initial_data from the editor's script; do not edit.\n"
           "#pragma once\n#include <cstdint>\n\nnamespace TalvarixMemory\n{\n"
           "struct SLeaf\n{\n    const char* path;\n    uint32_t address;   // packed 7-bit address number\n"
           "    uint32_t size;\n    uint32_t firstDefault;   // index into kDefaults\n};\n\n";
    out << "inline constexpr SLeaf kLeaves[] = {\n";
    size_t offset = 0;
    for (const SVeyMemoryLeaf& leaf : leaves)
    {
        out << "    {\"" << leaf.path << "\", 0x" << std::hex << leaf.address << std::dec << ", " << leaf.data->size()
            << ", " << offset << "},\n";
        offset += leaf.data->size();
    }
    out << "};\n\ninline constexpr uint8_t kDefaults[] = {";
    size_t column = 0;
    for (const SVeyMemoryLeaf& leaf : leaves)
        for (uint8_t byte : *leaf.data)
            out << (column++ % 24 == 0 ? "\n    " : " ") << unsigned(byte) << ",";
    out << "\n};\n\n";
    const std::pair<const char*, const char*> addresses[] = {
        {"kBankSelectMsb", "fm.setup.kbdPatchBankSelectMsb"}, {"kBankSelectLsb", "fm.setup.kbdPatchBankSelectLsb"},
        {"kProgramNumber", "fm.setup.kbdPatchProgramNumber"}, {"kWriteRequest", "cm.command.writeRequest"},
        {"kWriteStart", "cm.command.writeStart"},             {"kWriteComplete", "cm.command.writeComplete"},
    };
    for (const auto& [name, valuePath] : addresses)
    {
        const int32_t address = AbsoluteAddress(valuePath);
        if (address < 0)
            return Fail(std::string("the script has no value ") + valuePath);
        out << "inline constexpr uint32_t " << name << " = 0x" << std::hex << address << std::dec << ";\n";
    }
    out << "}\n";
    // Rewrite only on a change, so that what includes it is not rebuilt for nothing.
    std::ifstream old(path, std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (old && oldText.str() == out.str())
        return true;
    old.close();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    return file.good() || Fail("cannot write " + path);
}
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: q9_make_initial_data SCRIPT INITIAL_DATA_Q9E MEMORY_MAP_HEADER\n");
        return 2;
    }
    std::string diagnostics;
    if (!VeyLoadScriptMemory(argv[1], diagnostics))
    {
        std::fprintf(stderr, "q9_make_initial_data: %s: the script does not read cleanly\n%s\n", argv[1], diagnostics.c_str());
        return 1;
    }

    CVeyStruct* fm = CVeyBufferManager::GetInstance().FindStructOrNull("fm");
    if (!fm || fm->GetKind() != CVeyStruct::kRoot)
        return Fail("the script has no root \"fm\"") ? 0 : 1;

    CVeyDataFile data;
    data.SetProductName("Talvarix");
    data.SetRootStruct(static_cast<CVeyRootStruct*>(fm));
    if (!data.Save(argv[2]))
        return Fail(std::string("cannot write ") + argv[2]) ? 0 : 1;

    std::vector<SVeyMemoryLeaf> leaves;
    VeyCollectMemoryLeaves(*fm, "fm", 0, leaves);
    const bool ok = WriteMemoryMap(argv[3], leaves);
    VeyDestroyManagers();
    return ok ? 0 : 1;
}
