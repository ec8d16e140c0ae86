/*
 * Loads a script's structs and flattens struct trees into leaves with absolute addresses; the load
 * must come before collecting, since it creates the trees that collecting walks.
 */
#include "midi/framework/VeyScriptMemory.h"

#include "midi/framework/CVeyMidiStruct.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyScriptReader.h"
#include "model/CVeyStruct.h"
#include "model/VeyManagers.h"
#include "toolkit/gt/TraceTextOut.h"

bool VeyLoadScriptMemory(const std::string& scriptPath, std::string& diagnostics)
{
    // Cleared first so that the diagnostics checked below come only from this load.
    GetTraceTextOut().Clear();
    CVeyBufferManager::RegisterManagerStep();
    // Registered before the script is read, so its "midiStruct"s can be created.
    CVeyMidiStruct::RegisterCreator();
    const bool read = CVeyScriptReader::GetInstance().Load(scriptPath) && VeyCreateManagers();
    diagnostics = GetTraceTextOut().GetText();
    return read && diagnostics.empty();
}

void VeyCollectMemoryLeaves(CVeyStruct& s, const std::string& path, int32_t base, std::vector<SVeyMemoryLeaf>& leaves)
{
    // Each range is relative to its parent: base 16 with begin 4 addresses the children from 20.
    const int32_t begin = base + s.GetAddressRange().begin;
    if (s.GetKind() == CVeyStruct::kLeaf)
    {
        leaves.push_back({path, begin, s.GetData()});
        return;
    }
    if (CVeyStructList* children = s.GetChildStructs())
        for (auto& child : *children)
            VeyCollectMemoryLeaves(*child, path + "." + child->GetName(), begin, leaves);
}
