/*
 * Sets up and tears down the editor's singleton managers around the script folder of the build, so
 * that tests read the script as the editor reads it. The constructor registers the four managers'
 * steps and sets the resource factory and bitmap folder. Read or ReadFile then loads the script
 * and creates the managers. The destructor undoes all of it, ending with the same four
 * registration steps. Static helpers add up a struct's address along its parent chain and search a
 * root panel's control tree.
 */
#include "tests/editor/resources/BundledScript.h"

#include "editor/CResourceFactory.h"
#include "midi/framework/CVeyMidiManager.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyResourceManager.h"
#include "model/CVeyScriptDefinitions.h"
#include "model/CVeyScriptReader.h"
#include "model/CVeyStruct.h"
#include "model/VeyManagers.h"
#include "platform/Messages.h"
#include "tests/support/BuildTree.h"
#include "ui/controls/CVeyStateBitmap.h"
#include "ui/panels/CVeyPanel.h"
#include "ui/panels/CVeyViewManager.h"

CBundledScript::CBundledScript()
{
    CVeyResourceManager::RegisterManagerStep();
    CVeyBufferManager::RegisterManagerStep();
    CVeyMidiManager::RegisterManagerStep();
    CVeyViewManager::RegisterManagerStep();
    // The factory is set here, before any read, because loading the script goes through the
    // resource manager.
    CVeyResourceManager::GetInstance().SetResourceFactory(std::make_unique<CResourceFactory>());
    CVeyStateBitmap::SetBitmapFolder(Folder());
    CVeyViewManager::GetInstance().SetProgressSource(nullptr);
}

CBundledScript::~CBundledScript()
{
    // The managers go first, then messages are pumped until PumpAllMessages returns false, so
    // anything posted while they close is handled before the definitions are cleared.
    VeyDestroyManagers();
    while (PumpAllMessages())
    {
    }
    CVeyScriptDefinitions::GetInstance().Clear();
    CVeyStateBitmap::SetBitmapFolder("");
    // These are the four managers registered in the constructor; resetting their steps lets the
    // next instance register them again.
    for (EVeyManager manager : {EVeyManager::kResource, EVeyManager::kBuffer, EVeyManager::kMidi, EVeyManager::kView})
        VeySetManagerStep(manager, nullptr, nullptr);
}

// The trailing slash lets a file name be appended directly, as in Folder() + "Script.xml".
std::string CBundledScript::Folder() { return BuildTree::EditorScriptFolder() + "/"; }

bool CBundledScript::Read() { return ReadFile(Folder() + "Script.xml"); }

bool CBundledScript::ReadFile(const std::string& path)
{
    // The && skips creating the managers when Load fails; a false from either call makes the read
    // fail.
    return CVeyScriptReader::GetInstance().Load(path) && VeyCreateManagers();
}

// Each begin along the chain is relative to its parent, so adding them from s up to the root gives
// the absolute address; begins 0, 100 and 5 give 105.
int32_t CBundledScript::AbsoluteBegin(const CVeyStruct& s)
{
    int32_t begin = 0;
    for (const CVeyStruct* at = &s; at; at = at->GetParent())
        begin += at->GetAddressRange().begin;
    return begin;
}

namespace
{
// Searches depth first: this panel's own controls before any child panel, and the first match
// wins. A predicate that always returns false walks every control and finds nothing.
CVeyControl* FindIn(const CVeyPanel& panel, const std::function<bool(const CVeyControl&)>& match)
{
    for (const auto& control : panel.GetChildControls())
        if (match(*control))
            return control.get();
    for (const auto& child : panel.GetChildPanels())
        if (CVeyControl* found = FindIn(*child, match))
            return found;
    return nullptr;
}
}

CVeyControl* CBundledScript::FindControl(const std::string& rootPanel, const std::string& name)
{
    return FindControlWhere(rootPanel, [&name](const CVeyControl& control) { return control.GetName() == name; });
}

CVeyControl* CBundledScript::FindControlWhere(const std::string& rootPanel,
                                              const std::function<bool(const CVeyControl&)>& match)
{
    const CVeyPanel* panel = CVeyViewManager::GetInstance().FindRootPanel(rootPanel);
    // An unknown root panel name gives nullptr without searching.
    return panel ? FindIn(*panel, match) : nullptr;
}
