#pragma once
// A script's memory alone (root structs and MIDI structs, no pictures, lettering, ports or
// panels), for the build's tools that write files from the script's defaults.
#include <cstdint>
#include <string>
#include <vector>

class CVeyLeafBytes;
class CVeyStruct;

// Reads the script and makes its structs. False when it does not read cleanly: a failure or any
// diagnostic, which then stands in `diagnostics`.
bool VeyLoadScriptMemory(const std::string& scriptPath, std::string& diagnostics);

struct SVeyMemoryLeaf
{
    std::string path;
    int32_t address;   // packed 7-bit address number
    const CVeyLeafBytes* data;
};

// The leaves under `s` in the script's order, named from `path` and addressed from `base`.
void VeyCollectMemoryLeaves(CVeyStruct& s, const std::string& path, int32_t base, std::vector<SVeyMemoryLeaf>& leaves);
