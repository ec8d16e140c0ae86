/*
 * Builds the editor's root panels from the panel types and root panel definitions that the script
 * definitions hold, and hands value changes on to them. CreateRootPanels moves those definitions
 * into this object and checks their total size with CountViews. It then converts each root
 * definition through ConvertPanel, which recurses into node panels and makes controls for leaf
 * elements. The object is a singleton and registers as the buffer manager's view updater, and
 * UpdateViews passes changes to every root panel, in chunks with progress when the list is long.
 * Root panel window positions are kept as name and position line pairs in the user data folder,
 * and Clear drops the panels, the definitions and the shared focus, capture and tip-bar pointers.
 */
#include "ui/panels/CVeyViewManager.h"

#include "model/CVeyAttributeReader.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyErrorOut.h"
#include "model/CVeyScriptDefinitions.h"
#include "model/VeyManagers.h"
#include "platform/Messages.h"
#include "toolkit/gt/IndexedStringTable.h"
#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/SafeFile.h"
#include "toolkit/gt/TraceTextOut.h"
#include "ui/controls/CVeyControlFactory.h"
#include "ui/panels/CPanelWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_map>

namespace
{
// Beyond any desktop; a number this large in the file is damage (an overflowed number reads as one).
constexpr int32_t kMaxWindowCoordinate = 1000000;
// Panel types nest a few levels in a real script; the limit keeps a hostile one off the stack's end.
constexpr size_t kMaxPanelNesting = 64;
// Panels and controls of all root panels together: a whole editor has a few thousand. A short
// script of nested panel types could otherwise ask for millions of windows' worth of objects.
constexpr uint64_t kMaxViews = 1u << 18;

// How many panels and controls the root panels make, counted from the definitions before any is
// made; each type's count is worked out once. Missing types count as nothing; a type that contains
// itself or nests too deeply makes the whole count 0, since converting it fails and says why.
// The result stops just past kMaxViews.
uint64_t CountViews(const CVeyTypeDefinitions& types, const CVeyElementDefinitions& roots)
{
    // Sums saturate at this value, so nothing can overflow, and any count that reaches it is still
    // above kMaxViews for the caller's check.
    constexpr uint64_t tooMany = kMaxViews + 1;
    // Memo keyed by address, so a type used in many places is counted once. For example, if B has
    // 3 leaf controls, B counts 4; if A has 2 leaf controls and one B child, A counts 1 + 2 + 4 =
    // 7.
    std::unordered_map<const CVeyTypeDefinition*, uint64_t> perType;
    std::vector<const CVeyTypeDefinition*> chain;
    bool broken = false;
    // std::function lets the lambda call itself. The chain holds the types on the current path and
    // mirrors the cycle and depth checks of ConvertPanel.
    std::function<uint64_t(const CVeyTypeDefinition&)> countType = [&](const CVeyTypeDefinition& type) -> uint64_t {
        if (const auto known = perType.find(&type); known != perType.end())
            return known->second;
        // Once anything is broken, every later call returns 0 without recursing, and the final
        // result is forced to 0.
        if (broken || chain.size() >= kMaxPanelNesting || std::find(chain.begin(), chain.end(), &type) != chain.end())
        {
            broken = true;
            return 0;
        }
        chain.push_back(&type);
        // One for the panel itself plus one for each leaf control.
        uint64_t count = 1 + type.GetLeafChildren().size();
        for (const CVeyElementDefinition& child : type.GetStructuralChildren())
            if (const CVeyTypeDefinition* childType = VeyFindTypeDefinition(types, child.GetTypeName()))
                count = std::min(count + countType(*childType), tooMany);
        chain.pop_back();
        perType.emplace(&type, count);
        return count;
    };
    uint64_t total = 0;
    for (const CVeyElementDefinition& root : roots)
        if (const CVeyTypeDefinition* type = VeyFindTypeDefinition(types, root.GetTypeName()))
            total = std::min(total + countType(*type), tooMany);
    return broken ? 0 : total;
}

}

CVeyViewManager& CVeyViewManager::GetInstance()
{
    // Function-local static: made on first call, destroyed at program exit.
    static CVeyViewManager manager;
    return manager;
}

CVeyViewManager::CVeyViewManager()
{
    // Withdrawn again in the destructor.
    CVeyBufferManager::GetInstance().SetViewUpdater(this);
    // Open root panels own windows, which must go before the platform ends.
    AddShutdownHandler([this] { Clear(); });
}

CVeyViewManager::~CVeyViewManager()
{
    // The buffer manager was made first and outlives this object.
    CVeyBufferManager::GetInstance().SetViewUpdater(nullptr);
}

void CVeyViewManager::RegisterManagerStep()
{
    // The kView step builds the root panels on start and clears them on teardown.
    VeySetManagerStep(
        EVeyManager::kView, [] { return GetInstance().CreateRootPanels(); }, [] { GetInstance().Clear(); });
}

void CVeyViewManager::SetPanelFactory(CVeyPanelFactory* factory)
{
    m_panelFactory = factory;
}

CVeyPanelFactory& CVeyViewManager::GetPanelFactory() const
{
    // Used whenever no factory is set, so SetPanelFactory(nullptr) restores it. A factory that is
    // set is only pointed to, not owned.
    static CWindowPanelFactory framework;
    return m_panelFactory ? *m_panelFactory : framework;
}

bool CVeyViewManager::CreateRootPanels()
{
    CVeyScriptDefinitions::CViewGroup& group = CVeyScriptDefinitions::GetInstance().GetViewGroup();
    // Definitions are moved out and the script group is emptied, so they live only here from now
    // on.
    for (CVeyTypeDefinition& type : group.panelTypes)
        m_panelTypes.push_back(std::move(type));
    for (CVeyElementDefinition& definition : group.rootPanels)
        m_rootPanelDefinitions.push_back(std::move(definition));
    group.Clear();

    // The check runs before any panel or window is made, so an oversized script costs no objects.
    if (CountViews(m_panelTypes, m_rootPanelDefinitions) > kMaxViews)
    {
        GetTraceTextOut().Printf("Root panels are too large: more than %llu panels and controls.\n",
                                 static_cast<unsigned long long>(kMaxViews));
        return false;
    }
    for (const CVeyElementDefinition& definition : m_rootPanelDefinitions)
    {
        // The panel is stored before conversion, so after a failure it stays in m_rootPanels until
        // Clear.
        m_rootPanels.push_back(GetPanelFactory().CreateRootPanel());
        CVeyRootPanel& panel = *m_rootPanels.back();
        if (!ConvertPanel(definition, panel))
        {
            GetTraceTextOut().Printf("Unable to convert root panel definition %s to root panel.\n",
                                     definition.GetTypeName().c_str());
            return false;
        }
        if (!panel.Create(nullptr))
        {
            GetTraceTextOut().Printf("Unable to create root panel %s.\n", panel.GetName().c_str());
            return false;
        }
    }
    // Root definitions are only needed while building. Panel types stay, since ConvertPanel looks
    // children up in them.
    m_rootPanelDefinitions.clear();
    return true;
}

// The definition's attributes act as macros resolved into a copy of the type's attributes. The
// panel must use up every attribute, and then each structural child becomes a node panel and each
// leaf child a control. Any failure returns false and leaves what was already added in place.
bool CVeyViewManager::ConvertPanel(const CVeyElementDefinition& definition, CVeyPanel& panel)
{
    const CVeyTypeDefinition* type = VeyFindTypeDefinition(m_panelTypes, definition.GetTypeName());
    if (!type)
    {
        GetTraceTextOut().Printf("Unable to find panel definition %s.\n", definition.GetTypeName().c_str());
        return false;
    }
    // A type that contains itself, directly or through others, would never finish.
    if (std::find(m_convertingTypes.begin(), m_convertingTypes.end(), type) != m_convertingTypes.end())
    {
        GetTraceTextOut().Printf("Panel type contains itself. : %s\n", type->GetTypeName().c_str());
        return false;
    }
    if (m_convertingTypes.size() >= kMaxPanelNesting)
    {
        GetTraceTextOut().Printf("Panel type is nested too deeply. : %s\n", type->GetTypeName().c_str());
        return false;
    }
    m_convertingTypes.push_back(type);
    // Pops the type on every return after the push, so m_convertingTypes always reflects the
    // current recursion path.
    struct CPopType
    {
        std::vector<const CVeyTypeDefinition*>& chain;
        ~CPopType() { chain.pop_back(); }
    } popType{m_convertingTypes};
    const CVeyElementDefinition::CAttributes& macros = definition.GetAttributes();
    // A copy, so the shared type definition stays unchanged for other panels of this type.
    CVeyElementDefinition::CAttributes attributes = type->GetAttributes();
    if (!VeyResolveMacros(macros, attributes))
    {
        GetTraceTextOut().Printf("Unable to resolve macros %s.\n", definition.GetTypeName().c_str());
        return false;
    }
    if (!panel.LoadAttributes(attributes))
    {
        GetTraceTextOut().Printf("Unable to convert panel from element definitions %s.\n",
                                 definition.GetTypeName().c_str());
        return false;
    }
    // Attributes still in the list after loading are treated as unknown tags and fail the
    // conversion.
    if (!attributes.empty())
    {
        CVeyAttributeReader::ReportUnknownTags("Panel", panel.GetName(), attributes);
        return false;
    }

    for (const CVeyElementDefinition& childDefinition : type->GetStructuralChildren())
    {
        CVeyElementDefinition child = childDefinition;
        // The parent's macros resolve into the child element's attributes, which then serve as
        // macros for the child's own type in the recursive call.
        if (!VeyResolveMacros(macros, child.GetAttributes()))
        {
            GetTraceTextOut().Printf("Unable to resolve macros %s.\n", child.GetTypeName().c_str());
            return false;
        }
        // Checked before a node is added, so a missing type adds no empty node.
        if (!VeyFindTypeDefinition(m_panelTypes, child.GetTypeName()))
        {
            GetTraceTextOut().Printf("Unable to find child panel type definition %s.\n", child.GetTypeName().c_str());
            return false;
        }
        // The node is attached to the panel before it is converted, so a failed child stays in the
        // tree.
        CVeyPanel* node = panel.AddChildPanel(GetPanelFactory().CreateNodePanel());
        if (!ConvertPanel(child, *node))
        {
            GetTraceTextOut().Printf("Unable to convert child panel definition %s to child panel.\n",
                                     child.GetTypeName().c_str());
            return false;
        }
    }

    for (const CVeyElementDefinition& child : type->GetLeafChildren())
    {
        // The control takes its attributes out of a copy of the list; the type's element stays
        // packed for the next panel of this type.
        CVeyElementDefinition::CAttributes controlAttributes = child.CopyAttributes();
        if (!VeyResolveMacros(macros, controlAttributes))
        {
            GetTraceTextOut().Printf("Unable to resolve macros %s.\n", child.GetTypeName().c_str());
            return false;
        }
        // The control is made from the unresolved element; its resolved attributes are loaded
        // afterwards from the copy.
        std::unique_ptr<CVeyControl> made = CVeyControlFactory::GetInstance().CreateControl(child);
        if (!made)
        {
            GetTraceTextOut().Printf("Unable to create child control %s.\n", child.GetTypeName().c_str());
            return false;
        }
        CVeyControl* control = panel.AddChildControl(std::move(made));
        if (!control->LoadAttributes(controlAttributes))
        {
            GetTraceTextOut().Printf("Unable to convert child control from element definitions %s.\n",
                                     child.GetTypeName().c_str());
            return false;
        }
        if (!controlAttributes.empty())
        {
            CVeyAttributeReader::ReportUnknownTags("Control", control->GetName(), controlAttributes);
            return false;
        }
    }
    return true;
}

bool CVeyViewManager::OpenRootPanel(const std::string& name)
{
    CVeyRootPanel* panel = FindRootPanel(name);
    if (!panel)
        return false;
    // Returns true whenever a root panel of that name exists, whatever OnValuesChanged returns.
    panel->OnValuesChanged({});
    return true;
}

bool CVeyViewManager::HandToRootPanels(const std::vector<CVeyValue*>& changes)
{
    // The panel call comes before `|| reacted`, so every panel is called even after one has
    // reacted.
    bool reacted = false;
    // A panel may close (and its window go) while the list is handed on; index, not iterator.
    for (size_t i = 0; i < m_rootPanels.size(); ++i)
        reacted = m_rootPanels[i]->OnValuesChanged(changes) || reacted;
    return reacted;
}

bool CVeyViewManager::UpdateViews(const std::vector<CVeyValue*>& changes)
{
    // Short lists skip the progress display entirely.
    if (changes.size() <= kChunkSize)
        return HandToRootPanels(changes);
    // A do-nothing progress object stands in when no source is set or the source gives null.
    IVeyUpdateProgress idle;
    IVeyUpdateProgress* progress = m_progressSource ? m_progressSource() : nullptr;
    if (!progress)
        progress = &idle;
    // Range is the change count shifted right by 13, plus one; for example, 20000 changes gives 2
    // + 1 = 3.
    progress->SetRange(static_cast<int32_t>((changes.size() >> 13) + 1));
    progress->SetPos(0);
    progress->SetMessage(GetMessageTable().Find(kUpdatingMessageId));
    progress->Begin();
    bool reacted = false;
    for (size_t begin = 0; begin < changes.size(); begin += kChunkSize)
    {
        const size_t end = std::min(changes.size(), begin + kChunkSize);
        // Each chunk is copied into its own vector because HandToRootPanels takes a whole vector.
        const std::vector<CVeyValue*> chunk(changes.begin() + static_cast<std::ptrdiff_t>(begin),
                                            changes.begin() + static_cast<std::ptrdiff_t>(end));
        reacted = HandToRootPanels(chunk) || reacted;
        progress->Step();
    }
    progress->End();
    return reacted;
}

void CVeyViewManager::Clear()
{
    // Root panels, which own windows, are released first. The shared pointers are then nulled so
    // none points into a destroyed view.
    m_rootPanels.clear();
    m_panelTypes.clear();
    m_rootPanelDefinitions.clear();
    CVeyViewPointers& pointers = CVeyViewPointers::GetInstance();
    pointers.focused = nullptr;
    pointers.capturing = nullptr;
    pointers.tipBar = nullptr;
}

CVeyRootPanel* CVeyViewManager::FindRootPanel(const std::string& name) const
{
    // The first panel with the name wins, so a later duplicate name is never found.
    for (const auto& panel : m_rootPanels)
        if (panel->GetName() == name)
            return panel.get();
    return nullptr;
}

CVeyView* CVeyViewManager::GetFocusedView() const { return CVeyViewPointers::GetInstance().focused; }
CVeyView* CVeyViewManager::GetCapturingView() const { return CVeyViewPointers::GetInstance().capturing; }
CVeyView* CVeyViewManager::GetTipBarView() const { return CVeyViewPointers::GetInstance().tipBar; }

std::string CVeyViewManager::GetWindowPositionPath() const
{
    return CVeyFolders::GetInstance().userDataFolder + "/" + "WindowPosition.txt";
}

void CVeyViewManager::ReadWindowPositions(std::istream& stream)
{
    std::string name;
    std::string position;
    // Reads two lines per entry; a trailing unpaired line is ignored.
    while (std::getline(stream, name) && std::getline(stream, position))
    {
        // Tolerate a file that went through an editor that ends lines with CR LF.
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        if (!position.empty() && position.back() == '\r')
            position.pop_back();
        GT::CPoint32 point;
        // Compared on both sides: a coordinate of INT32_MIN has no absolute value.
        const auto outside = [](int32_t c) { return c < -kMaxWindowCoordinate || c > kMaxWindowCoordinate; };
        // Unparsable or out-of-range positions are skipped, as are names that match no root panel.
        if (!GT::StringToPoint(position, &point) || outside(point.x) || outside(point.y))
            continue;
        if (CVeyRootPanel* panel = FindRootPanel(name))
            panel->SetWindowPosition(CPoint(point.x, point.y));
    }
}

void CVeyViewManager::WriteWindowPositions(std::ostream& stream)
{
    for (size_t i = 0; i < m_rootPanels.size(); ++i)
    {
        CVeyRootPanel& panel = *m_rootPanels[i];
        // Writing positions closes every open root panel first, so saving changes what is on
        // screen.
        if (panel.IsOpen())
            panel.Close();
        const CPoint& position = panel.GetWindowPosition();
        // Writes the name on one line and `x,y` on the next, the form ReadWindowPositions parses.
        stream << panel.GetName() << '\n' << position.x << ',' << position.y << '\n';
    }
}

bool CVeyViewManager::LoadWindowPositions()
{
    // Binary mode keeps any CR bytes, and ReadWindowPositions strips them.
    std::ifstream file(GetWindowPositionPath(), std::ios::binary);
    if (!file)
        return false;
    ReadWindowPositions(file);
    return true;
}

bool CVeyViewManager::SaveWindowPositions()
{
    // All text is built before the file is touched, so the callback only writes bytes and reports
    // whether the write succeeded.
    std::ostringstream text;
    WriteWindowPositions(text);
    const std::string bytes = text.str();
    return GT::SaveFileAtomically(GetWindowPositionPath(), [&bytes](std::ostream& file) {
        return bool(file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    });
}
