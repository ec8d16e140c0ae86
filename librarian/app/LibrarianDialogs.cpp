/*
 * Builds the librarian's dialog layouts in code and runs its small dialogs: the warnings before
 * MIDI transfers and SMF import, the grid setting, and the file choosers for librarian files and
 * Standard MIDI Files. The dialogs and forms refer to their layouts by the ids under which
 * RegisterLibrarianTemplates registers them. The warning and the SMF chooser each have a
 * replaceable hook; while one is set, it answers in place of the modal dialog, so the calling code
 * runs without windows. The user's choices are kept in the profile's "Option", "SMF" and
 * "Document" sections.
 */
#include "librarian/app/LibrarianDialogs.h"

#include "librarian/app/LibrarianAppLink.h"
#include "librarian/app/LibrarianData.h"
#include "librarian/gp/DialogResource.h"
#include "platform/Controls.h"
#include "platform/FileDialog.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"
#include "toolkit/ul/FileDialogA.h"

#include <cstdio>
#include <filesystem>
#include <utility>

using namespace LibrarianIds;

namespace
{
constexpr const char* kOptionSection = "Option";
constexpr const char* kSmfSection = "SMF";
constexpr const char* kDocumentSection = "Document";

CMidiWarningDlg::FAnswer& AnswerHook()
{
    // Starts empty; while it is empty, Confirm runs the real dialog.
    static CMidiWarningDlg::FAnswer hook;
    return hook;
}

FSmfFileAnswer& SmfHook()
{
    // Starts empty; while it is empty, PromptSmfFile runs the common file dialog.
    static FSmfFileAnswer hook;
    return hook;
}

// Appends one NUL so that the texts can be joined into the NUL-separated filter list of the common
// file dialog.
std::string WithNul(const std::string& text) { return text + std::string(1, '\0'); }

// A text in the program's language; English while no application runs.
std::string InLanguage(const char* english, const char* japanese)
{
    // With no application object, as when a dialog runs alone, the English text is used.
    const ILibrarianAppLink* app = GetLibrarianAppLink();
    return !app || app->IsEnglish() ? english : japanese;
}
}

void RegisterLibrarianTemplates(bool english)
{
    // Every caption is picked once, at registration, from the english flag and not from the
    // application object.
    auto text = [english](const char* englishText, const char* japanese) { return english ? englishText : japanese; };
    using GP::SDialogResource;
    const DWORD visible = WS_VISIBLE;
    // The image form: the transfer buttons above the list; the list itself is made by the view.
    SDialogResource image;
    image.cx = 360;
    image.cy = 220;
    image.items = {
        {EDialogControl::Button, kReadAllButton, text("Read All", "すべて読込"), 24, 4, 56, 14, visible},
        {EDialogControl::Button, kReadSelectedButton, text("Read Selected", "選択を読込"), 84, 4, 64, 14, visible},
        {EDialogControl::Button, kWriteAllButton, text("Write All", "すべて書込"), 156, 4, 56, 14, visible},
        {EDialogControl::Button, kWriteSelectedButton, text("Write Selected", "選択を書込"), 216, 4, 64, 14, visible},
    };
    // The file form is registered with its size only and no controls.
    GP::RegisterDialog(kImageForm, image);
    SDialogResource file;
    file.cx = 360;
    file.cy = 200;
    GP::RegisterDialog(kFileForm, file);

    SDialogResource warning;
    // The text and the check-box label are left empty here; OnInitDialog fills them from the
    // message table in the language selected at that time.
    warning.caption = CLibrarianData::GetApplicationTitle();
    warning.cx = 240;
    warning.cy = 84;
    warning.items = {
        {EDialogControl::Static, kWarningText, "", 10, 8, 220, 32, visible},
        {EDialogControl::Button, kWarningCheck, "", 10, 44, 220, 12, visible | BS_AUTOCHECKBOX},
        {EDialogControl::Button, IDOK, "OK", 70, 62, 46, 14, visible | BS_DEFPUSHBUTTON},
        {EDialogControl::Button, IDCANCEL, text("Cancel", "キャンセル"), 124, 62, 46, 14, visible},
    };
    GP::RegisterDialog(kWarningDialog, warning);

    SDialogResource grid;
    grid.caption = text("Set Up Grid", "グリッドの設定");
    grid.cx = 150;
    grid.cy = 70;
    grid.items = {
        {EDialogControl::Button, 0xFFFF, text("Grid Lines", "グリッド線"), 6, 4, 138, 40, visible | BS_GROUPBOX},
        {EDialogControl::Button, kGridOff, text("Off", "表示しない"), 14, 16, 120, 10, visible | BS_AUTOCHECKBOX},
        {EDialogControl::Button, kGridOn, text("On", "表示する"), 14, 28, 120, 10, visible | BS_AUTOCHECKBOX},
        {EDialogControl::Button, IDOK, "OK", 24, 50, 46, 14, visible | BS_DEFPUSHBUTTON},
        {EDialogControl::Button, IDCANCEL, text("Cancel", "キャンセル"), 80, 50, 46, 14, visible},
    };
    GP::RegisterDialog(kGridDialog, grid);
}

// ---- warning ----

CMidiWarningDlg::CMidiWarningDlg(int kind, CWnd* parent) : CDialog(kWarningDialog, parent), m_kind(kind) {}

// Kinds 0 to kImportSmf index both tables in the same order; any other kind gets an empty key and
// the undefined-error message.
const char* CMidiWarningDlg::GetKey(int kind)
{
    static const char* const keys[] = {"ReadUser", "WriteUser", "ReadTemporary", "WriteTemporary", "ImportSMF"};
    return kind >= 0 && kind <= kImportSmf ? keys[kind] : "";
}

int32_t CMidiWarningDlg::GetMessageId(int kind)
{
    static const int32_t ids[] = {CLibrarianData::kMessageReadUser, CLibrarianData::kMessageWriteUser,
                                  CLibrarianData::kMessageReadTemporary, CLibrarianData::kMessageWriteTemporary,
                                  CLibrarianData::kMessageImportSmf};
    return kind >= 0 && kind <= kImportSmf ? ids[kind] : CLibrarianData::kMessageUndefined;
}

// Replaces any earlier hook; an empty hook brings back the modal dialog.
void CMidiWarningDlg::SetAnswerHook(FAnswer hook) { AnswerHook() = std::move(hook); }

std::string CMidiWarningDlg::MakeText() const
{
    // The texts name the instrument where "Talvarix" stands; the import warning is shown as is.
    std::string text = CLibrarianData::GetMessage(GetMessageId(m_kind));
    if (m_kind != kImportSmf)
    {
        const std::string mark = "Talvarix";
        const std::string& name = CLibrarianData::GetInstrumentName();
        // The search resumes after the inserted name, so a name that contains the mark is not
        // replaced again and the loop ends; with the name "Talvarix", each match is replaced by
        // itself and the search moves on 8 characters.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + name.size()))
            text.replace(at, mark.size(), name);
    }
    return text;
}

bool CMidiWarningDlg::Confirm(int kind, CWnd* parent)
{
    const char* key = GetKey(kind);
    // A nonzero stored value means the user ticked the box and confirmed earlier: the dialog is
    // skipped and counts as confirmed.
    if (GetProfileInt(kOptionSection, key, 0) != 0)
        return true;
    CMidiWarningDlg dialog(kind, parent);
    bool confirmed = false;
    if (AnswerHook())
    {
        bool dontShow = false;
        // The hook gets the same text the dialog would show and reports the check box through
        // dontShow.
        confirmed = AnswerHook()(kind, dialog.MakeText(), dontShow);
        dialog.m_dontShowAgain = dontShow ? 1 : 0;
    }
    else
        confirmed = dialog.DoModal() == IDOK;
    // Only a confirmed answer writes the profile, so Cancel with the box ticked still asks the
    // next time.
    if (confirmed)
        WriteProfileInt(kOptionSection, key, dialog.m_dontShowAgain);
    return confirmed;
}

BOOL CMidiWarningDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kWarningText, MakeText().c_str());
    SetDlgItemText(kWarningCheck, CLibrarianData::GetMessage(CLibrarianData::kMessageDontShowAgain).c_str());
    // The dynamic_cast skips the check box when the item is missing or is not a button.
    if (auto* check = dynamic_cast<CButton*>(GetDlgItem(kWarningCheck)))
        check->SetCheck(m_dontShowAgain);
    CenterWindow();
    return TRUE;
}

void CMidiWarningDlg::OnOK()
{
    // The check state is read before CDialog::OnOK ends the dialog, so Confirm sees it after
    // DoModal returns.
    if (auto* check = dynamic_cast<CButton*>(GetDlgItem(kWarningCheck)))
        m_dontShowAgain = check->GetCheck();
    CDialog::OnOK();
}

// ---- grid ----

CSetGridDlg::CSetGridDlg(CWnd* parent) : CDialog(kGridDialog, parent) {}

BOOL CSetGridDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Any nonzero m_grid ticks On, and only 0 ticks Off.
    if (auto* off = dynamic_cast<CButton*>(GetDlgItem(kGridOff)))
        off->SetCheck(m_grid == 0);
    if (auto* on = dynamic_cast<CButton*>(GetDlgItem(kGridOn)))
        on->SetCheck(m_grid != 0);
    CenterWindow();
    return TRUE;
}

BOOL CSetGridDlg::OnCommand(UINT id, UINT code)
{
    // The two choices answer as one radio group.
    if ((id == kGridOff || id == kGridOn) && code == BN_CLICKED)
    {
        if (auto* off = dynamic_cast<CButton*>(GetDlgItem(kGridOff)))
            off->SetCheck(id == kGridOff);
        if (auto* on = dynamic_cast<CButton*>(GetDlgItem(kGridOn)))
            on->SetCheck(id == kGridOn);
        return TRUE;
    }
    return CDialog::OnCommand(id, code);
}

void CSetGridDlg::OnOK()
{
    auto* on = dynamic_cast<CButton*>(GetDlgItem(kGridOn));
    // A missing On box counts as grid off.
    m_grid = on && on->GetCheck() ? 1 : 0;
    CDialog::OnOK();
}

// ---- librarian files ----

BOOL CDocMan::DoPromptFileName(std::string& fileName, UINT captionId, DWORD flags, BOOL openFileDialog, CDocTemplate*)
{
    // The proposed name may carry a folder: "D:/Patches/a.q9l" opens in D:/Patches with a.q9l
    // proposed; without a folder, the one kept under "Document" is used.
    const std::filesystem::path proposed(fileName);
    std::string folder = proposed.parent_path().string();
    if (folder.empty())
        folder = GetProfileString(kDocumentSection, "InitialDirectory", "");
    const std::string& extension = CLibrarianData::GetExtension();
    // Save Copy As is recognised by its caption id; otherwise the open flag picks Open or Save As.
    const std::string title = captionId == AFX_IDS_SAVEFILECOPY ? InLanguage("Save Copy As", "コピーを保存")
                              : openFileDialog                   ? InLanguage("Open", "開く")
                                                                 : InLanguage("Save As", "名前を付けて保存");
    CWinApp* app = AfxGetApp();
    UL::CFileDialogA dialog(openFileDialog != FALSE, extension, proposed.filename().string(), flags,
                            UL::CFileDialogA::CFilterList{{"Talvarix Librarian", extension}, {"All Files", "*.*"}}, title,
                            app ? app->m_pMainWnd : nullptr);
    dialog.SetInitialDir(folder);
    // The dialog keeps its filter choice under the "Document" section's "InitialFilterIndex"
    // entry.
    dialog.SetProfileKey(kDocumentSection, "InitialFilterIndex", 0);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

// ---- Standard MIDI Files ----

void SetSmfFileHook(FSmfFileAnswer hook) { SmfHook() = std::move(hook); }

std::string PromptSmfFile(bool open, CWnd* parent)
{
    // A set hook answers in place of the dialog, and its result is returned unchanged, so an empty
    // string means cancelled, as it does for the dialog.
    if (SmfHook())
        return SmfHook()(open);
    CFileDialog dialog(open ? TRUE : FALSE, parent);
    dialog.m_ofn.Flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    // Each entry ends in its own NUL, and the final extra NUL closes the list, as the common file
    // dialog requires.
    dialog.m_ofn.lpstrFilter = WithNul("Standard MIDI Files (*.mid)") + WithNul("*.mid") + WithNul("All Files (*.*)") +
                               WithNul("*") + std::string(1, '\0');
    dialog.m_ofn.lpstrDefExt = "mid";
    dialog.m_ofn.lpstrTitle = open ? InLanguage("Open", "開く") : InLanguage("Save As", "名前を付けて保存");
    // RememberSmfFile writes this folder; until then, the entry is empty.
    dialog.m_ofn.lpstrInitialDir = GetProfileString(kSmfSection, "InitialDirectory", "");
    // A file to open is chosen, not proposed: the last name only comes back as a name to save to.
    if (!open)
        dialog.m_ofn.lpstrFile = GetProfileString(kSmfSection, "InitialFileName", "Untitled.mid");
    // The common dialog counts filters from 1, so a stored value of 0 or less becomes 1, the .mid
    // filter.
    dialog.m_ofn.nFilterIndex = static_cast<DWORD>(std::max(1, GetProfileInt(kSmfSection, "InitialFilterIndex", 1)));
    if (dialog.DoModal() != IDOK)
        return std::string();
    // Only the filter index is stored here; the folder and the name are stored only by
    // RememberSmfFile.
    WriteProfileInt(kSmfSection, "InitialFilterIndex", static_cast<int32_t>(dialog.m_ofn.nFilterIndex));
    return dialog.GetPathName();
}

// Keeps the folder and the name of a path for the next PromptSmfFile: "D:/Songs/a.mid" stores
// "D:/Songs" and "a.mid".
void RememberSmfFile(const std::string& path)
{
    const std::filesystem::path chosen(path);
    WriteProfileString(kSmfSection, "InitialDirectory", chosen.parent_path().string());
    WriteProfileString(kSmfSection, "InitialFileName", chosen.filename().string());
}
