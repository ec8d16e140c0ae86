/*
 * Carries out the editor's menu commands against the instrument's buffer accessor and the document
 * dialog. IsEnabled and Run both first map patch clipboard commands to a code through a table and
 * otherwise switch on the id, each returning false for ids it does not handle. Save and SaveAs
 * refresh the application's title afterwards; the MIDI file commands use the CSmfDialog singleton
 * and remember the path only on success; the manual path is built once from the message table.
 */
#include "editor/CEditorCommands.h"

#include "editor/CDocumentDialog.h"
#include "editor/CEditorAbout.h"
#include "editor/CEditorApp.h"
#include "editor/CEditorMidiSetup.h"
#include "editor/EditorNames.h"
#include "editor/instrument/CBufferAccessor.h"
#include "editor/instrument/CWriter.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyErrorOut.h"
#include "model/IVeyModelLinks.h"
#include "platform/Shell.h"
#include "platform/WinApp.h"
#include "toolkit/gt/IndexedStringTable.h"
#include "toolkit/gt/SafeFile.h"
#include "toolkit/gt/SystemPaths.h"
#include "toolkit/ul/Cursor.h"

#include <algorithm>
#include <fstream>

namespace
{
// Ids first to last, inclusive, map to code plus the id's distance from first.
struct CPatchCommand
{
    UINT first;
    UINT last;
    int32_t code;
};

const CPatchCommand kPatchCommands[] = {
    {CEditorCommands::kCopyChorus, CEditorCommands::kCopyChorus, 0x10624},
    {CEditorCommands::kCopyMfx, CEditorCommands::kCopyMfx, 0x10620},
    {CEditorCommands::kCopyReverb, CEditorCommands::kCopyReverb, 0x10625},
    {CEditorCommands::kCopyTone1, CEditorCommands::kCopyTone4, 0x10410},
    {CEditorCommands::kInitializePatch, CEditorCommands::kInitializePatch, 0x200},
    {CEditorCommands::kPasteChorus, CEditorCommands::kPasteChorus, 0x20624},
    {CEditorCommands::kPasteMfx, CEditorCommands::kPasteMfx, 0x20620},
    {CEditorCommands::kPasteReverb, CEditorCommands::kPasteReverb, 0x20625},
    {CEditorCommands::kPasteTone1, CEditorCommands::kPasteTone4, 0x20410},
};

CWnd* MainWindow()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

void RefreshViews()
{
    CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
    buffers.UpdateViews();
    buffers.ClearChanges();
}
}

// Empty when the application is not an editor or its document record is not a CDocumentDialog, for
// example after SetDocumentRecord installed another kind.
std::optional<CEditorCommands> CEditorCommands::ForApplication()
{
    CEditorApp* app = CEditorApp::GetEditorApp();
    auto* documents = app ? dynamic_cast<CDocumentDialog*>(&app->GetDocumentRecord()) : nullptr;
    if (!documents)
        return std::nullopt;
    return CEditorCommands(CBufferAccessor::GetInstance(), *documents);
}

// Example: an id two past the first of a range yields that range's code plus 2. Non-patch ids give
// -1, which callers test as negative.
int32_t CEditorCommands::PatchCodeOf(UINT id)
{
    for (const CPatchCommand& command : kPatchCommands)
        if (id >= command.first && id <= command.last)
            return command.code + static_cast<int32_t>(id - command.first);
    return -1;
}

bool CEditorCommands::IsEnabled(UINT id, bool& enabled) const
{
    const int32_t code = PatchCodeOf(id);
    if (code >= 0)
    {
        enabled = m_instrument.GetPatchClipboard().IsCommandEnabled(code);
        return true;
    }
    switch (id)
    {
    case kExportSmf:
        // Exporting needs the current patch to be a user patch.
        enabled = m_instrument.GetEditContext().IsCurrentUserPatch();
        return true;
    case kOpen:
    case kSave:
    case kSaveAs:
    case kImportSmf:
    case kCopyMidiMessage:
    case kSetUpMidi:
    case kManual:
    case kAbout:
        enabled = true;
        return true;
    default:
        return false;
    }
}

bool CEditorCommands::Run(UINT id)
{
    const int32_t code = PatchCodeOf(id);
    if (code >= 0)
    {
        UL::CWaitCursor wait;
        m_instrument.GetPatchClipboard().Execute(code);
        return true;
    }
    switch (id)
    {
    case kOpen:
        Open();
        return true;
    case kSave:
        Save();
        return true;
    case kSaveAs:
        SaveAs();
        return true;
    case kImportSmf:
        ImportSmf();
        return true;
    case kExportSmf:
    {
        // The export runs only while IsEnabled reports it enabled, whichever way the command
        // arrived.
        bool enabled = false;
        if (IsEnabled(id, enabled) && enabled)
            ExportSmf();
        return true;
    }
    case kCopyMidiMessage:
        CopyMidiMessage();
        return true;
    case kSetUpMidi:
        SetUpMidiDevices();
        return true;
    case kManual:
        OpenManual();
        return true;
    case kAbout:
        ShowAbout();
        return true;
    default:
        return false;
    }
}

bool CEditorCommands::Open()
{
    CEditorApp* app = CEditorApp::GetEditorApp();
    // Goes through the application when there is one, so an override of OpenDocument is used.
    return app ? app->OpenDocument(std::string()) : m_documents.Open(std::string());
}

int CEditorCommands::Save()
{
    UL::CWaitCursor wait;
    const int result = m_documents.Save();
    // A cancelled save refreshes the title too; only a failure leaves it alone.
    if (CEditorApp* app = CEditorApp::GetEditorApp(); app && result != IEditorDocumentRecord::kFailed)
        app->RefreshTitle();
    return result;
}

int CEditorCommands::SaveAs()
{
    const int result = m_documents.SaveAs();
    if (CEditorApp* app = CEditorApp::GetEditorApp(); app && result != IEditorDocumentRecord::kFailed)
        app->RefreshTitle();
    return result;
}

bool CEditorCommands::ImportSmf()
{
    CSmfDialog& dialog = CSmfDialog::GetInstance();
    if (!dialog.Choose(true))
        return false;
    // Opened in binary so the MIDI bytes are read unchanged.
    std::ifstream in(dialog.GetPath(), std::ios::binary);
    if (!in)
    {
        CVeyErrorOut::ShowMessage(kMessageLoadFailed);
        return false;
    }
    bool imported = false;
    {
        UL::CWaitCursor wait;
        imported = m_instrument.ImportSmf(in);
    }
    // Whatever happened, the views show the image and nothing waits to be sent a second time.
    RefreshViews();
    if (!imported)
    {
        CVeyErrorOut::ShowMessage(kMessageLoadFailed);
        return false;
    }
    dialog.RememberPath();
    return true;
}

bool CEditorCommands::ExportSmf()
{
    CSmfDialog& dialog = CSmfDialog::GetInstance();
    if (!dialog.Choose(false))
        return false;
    // With no writer the export counts as failed and the failure message is shown.
    CWriter* writer = m_instrument.GetWriter();
    // The new file replaces the old one only once it is complete.
    const bool saved = writer && GT::SaveFileAtomically(dialog.GetPath(), [writer](std::ostream& out) {
        return writer->ExportSmf(out, 8);
    });
    if (!saved)
    {
        CVeyErrorOut::ShowMessage(kMessageSaveFailed);
        return false;
    }
    dialog.RememberPath();
    return true;
}

bool CEditorCommands::CopyMidiMessage()
{
    // Only the first linked value is copied, with trailing blanks trimmed; no link or a null one
    // copies nothing and returns false.
    const auto& links = CVeyBufferManager::GetInstance().GetMidiMessageValueLinks();
    if (links.empty() || !links.front())
        return false;
    std::string text = links.front()->GetText();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return SetClipboardText(text);
}

void CEditorCommands::SetUpMidiDevices() { ShowEditorMidiSetUp(MainWindow()); }

std::string CEditorCommands::BuildManualPath()
{
    std::string relative = GetMessageTable().Find(kMessageManualPath);
    // Backslashes in the message become slashes before the program folder is prefixed; an empty
    // message gives an empty path.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative.empty() ? std::string() : GetProgramFolder() + "/" + relative;
}

const std::string& CEditorCommands::GetManualPath()
{
    static std::string path;
    // Fixed once the messages are there: a use before the set-up filled them fixes nothing.
    if (path.empty())
        path = BuildManualPath();
    return path;
}

bool CEditorCommands::OpenManual()
{
    // Messages the opener reports along the way and its final problem all go to the error output.
    auto show = [](const std::string& problem) { CVeyErrorOut::GetInstance().Write(problem); };
    std::string problem;
    {
        // The desktop looks up a viewer meanwhile; the wait is over before any message.
        UL::CWaitCursor wait;
        problem = GT::OpenManualFile(GetManualPath(), GetMessageTable().Find(kMessageManualMissing),
                                     GetMessageTable().Find(kMessageManualNotOpened), show);
    }
    // An empty problem means the manual was opened.
    if (problem.empty())
        return true;
    show(problem);
    return false;
}

void CEditorCommands::ShowAbout() { ShowEditorAbout(); }
