/*
 * Builds the editor's two kinds of panel host window and the factory that chooses between them:
 * CRootPanel::NewWindow gives the panel named "main" a CEditorMainFrame and every other root panel
 * a CEditorSubFrame. The main frame makes itself the application's main window. It builds its
 * menu, tool and status bars from static tables, translated according to the resource language
 * string. Each bar command goes either to the frame's own handlers or to a CEditorCommands built
 * over the document dialog. The captionless maximised mode keeps its state in m_maximized and
 * m_normalRect between EnterCaptionlessMaximized and LeaveCaptionlessMaximized, and the profile
 * carries that mode and the bars' visibility from OnClose to the next Create.
 */
#include "editor/CEditorFrames.h"

#include "editor/CDocumentDialog.h"
#include "editor/CEditorApp.h"
#include "editor/CEditorCommands.h"
#include "editor/CEditorMidiSetup.h"
#include "editor/EditorNames.h"
#include "editor/EditorTextWindows.h"
#include "editor/EditorResources.h"
#include "editor/instrument/CBufferAccessor.h"
#include "platform/WinApp.h"
#include "platform/WindowPlacement.h"
#include "toolkit/gt/IniProfile.h"
#include "toolkit/gt/VersionInfo.h"
#include "toolkit/progress/CProgressBarB.h"
#include "toolkit/ul/TipBar.h"
#include "ui/controls/VeyTipBar.h"

#include <algorithm>
#include <map>

namespace
{
// Each window class gets its own profile key, so classes never share a stored state; for example,
// kClassName gives "IsWindowMaximized/CEditorMainFrame".
std::string MaximizedKey(const std::string& className) { return "IsWindowMaximized/" + className; }

// Which bars were shown at the last close.
constexpr const char* kToolBarKey = "ControlBar/ToolBar";
constexpr const char* kStatusBarKey = "ControlBar/StatusBar";

// A position saved under another screen layout can lie off every screen now: the window is moved
// back into the work area (its size stays), so the user can always reach it.
void KeepOnScreen(CWnd& window)
{
    CRect work;
    // Without a work area there is nothing to fit into, so the saved position is kept.
    if (!GetScreenWorkArea(&work))
        return;
    // The normal rectangle is the outer one also before the window is first shown, with the frame
    // as far as the platform knows it then.
    WINDOWPLACEMENT placement;
    if (!GetWindowPlacement(&window, &placement))
        return;
    const CRect outer(placement.rcNormalPosition);
    CRect fitted = outer;
    FitRectIntoBounds(fitted, work);
    // Only a change of the top-left corner leads to a move; the 0, 0 size is ignored under
    // SWP_NOSIZE, and SWP_NOZORDER with SWP_NOACTIVATE leave stacking and focus as they were.
    if (fitted.left != outer.left || fitted.top != outer.top)
        window.SetWindowPos(nullptr, fitted.left, fitted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}

// Reads the shared progress window's visibility on each call, so the answer follows the transfer
// without a flag of its own.
bool IsTransferRunning() { return CProgressBarB::GetWindow().IsShown(); }

bool IsWindowMaximized(const std::string& className)
{
    // A missing key reads as 0, so a class never stored starts unmaximised; any non-zero value
    // counts as maximised.
    return GT::CIniProfile::Instance().GetInt(MaximizedKey(className), 0) != 0;
}

void SetWindowMaximized(const std::string& className, bool maximized)
{
    GT::CIniProfile::Instance().SetInt(MaximizedKey(className), maximized ? 1 : 0);
}

CEditorMainFrame::CEditorMainFrame(CWindowRootPanel* panel, UINT iconId) : CPanelWindow(panel), m_iconId(iconId) {}

CEditorMainFrame::~CEditorMainFrame()
{
    // The pointer is cleared only when it still points here, so a frame destroyed after another
    // one took over leaves that other one registered.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

bool CEditorMainFrame::Create()
{
    // Registered before the window exists, so the application's main-window pointer already refers
    // to this frame while creation runs.
    CWinApp* app = AfxGetApp();
    if (app)
        app->m_pMainWnd = this;
    // The window is shown once, whole: mapped at the panel's size and grown by its bars after,
    // it would jump, and the window manager could place it by the smaller frame.
    if (!CreateHidden())
    {
        // On failure the registration is undone, but only if nothing replaced it meanwhile.
        if (app && app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
        return false;
    }
    // The bar first: the window grows by its height before it is kept on the screen.
    if (!m_menuBar.Create(
            this, MainMenu(), [this](UINT id) { return IsCommandEnabled(id); }, [this](UINT id) { RunCommand(id); }))
    {
        // From here on the window exists, so a failure destroys it rather than only returning;
        // OnDestroy then clears the main-window pointer.
        DestroyWindow();
        return false;
    }
    // The check-state callback reports the current visibility as 1 or 0 for the three View toggles
    // and returns -1 for any other id.
    m_menuBar.CreateBars(
        ToolBar(),
        [this](UINT id) {
            if (id == kToolBarCommand)
                return m_menuBar.IsToolBarShown() ? 1 : 0;
            if (id == kStatusBarCommand)
                return m_menuBar.IsStatusBarShown() ? 1 : 0;
            if (id == kDiagnosticsCommand)
                return IsTraceTextOutWindowShown() ? 1 : 0;
            return -1;
        },
        CommandPrompt);
    // A new version of the program may lay its bars out otherwise: their state is not taken over.
    if (!GT::IsFileVersionChanged())
    {
        GT::CIniProfile& profile = GT::CIniProfile::Instance();
        // A missing key reads as 0, so on a first start both bars stay hidden.
        m_menuBar.ShowToolBar(profile.GetInt(kToolBarKey, 0) != 0);
        m_menuBar.ShowStatusBar(profile.GetInt(kStatusBarKey, 0) != 0);
    }
    KeepOnScreen(*this);
    SetWindowText(CEditorNames::GetApplicationName().c_str());
    // If the tip bar cannot be created, the whole frame is torn down and Create reports failure.
    if (!UL::GetTipBar()->Create())
    {
        DestroyWindow();
        return false;
    }
    // The panels' controls show their values in this tip bar while they have the focus.
    VeyUseToolkitTipBar();
    // Maximised, the window is shown for the first time in that state, without its caption.
    if (IsWindowMaximized(kClassName))
        EnterCaptionlessMaximized();
    else
        ShowWindow(SW_SHOW);
    return true;
}

// The window returns to where it was before: a frame that changes its caption may forget its
// normal rectangle, so the frame keeps it. Its size is the panel's with the bars, as ever: a
// rectangle taken before the window manager framed the window holds no frame.
void CEditorMainFrame::EnterCaptionlessMaximized()
{
    // A second maximise request, or one made before the window has a handle, does nothing, so
    // m_normalRect is not overwritten by the maximised placement.
    if (m_maximized || !GetSafeHwnd())
        return;
    m_maximized = true;
    WINDOWPLACEMENT placement;
    // If the placement cannot be read, m_normalRect keeps its previous value; while it is empty,
    // leaving the mode does not move the window.
    if (GetWindowPlacement(this, &placement))
        m_normalRect = placement.rcNormalPosition;
    ShowWindowCaption(this, false);
    ShowWindowState(this, SW_MAXIMIZE);
    m_menuBar.Show(false);
    // The client area is centred at the panel's own size, so the panel keeps its size instead of
    // being stretched to the screen.
    CenterClientArea(this, PanelSize());
}

void CEditorMainFrame::LeaveCaptionlessMaximized()
{
    if (!m_maximized || !GetSafeHwnd())
        return;
    m_maximized = false;
    // A zero size undoes the centring before the window is restored.
    CenterClientArea(this, SIZE{0, 0});
    // Restored first: a window the window manager frames anew while maximised is restored by it
    // to the size it was framed at, the screen's.
    ShowWindowState(this, SW_RESTORE);
    ShowWindowCaption(this, true);
    m_menuBar.Show(true);
    // Only the position of m_normalRect is applied (SWP_NOSIZE); if it was never captured, the
    // window stays where the restore put it.
    if (!m_normalRect.IsRectEmpty())
        SetWindowOuterRect(this, m_normalRect, SWP_NOSIZE);
    // The panel may have changed its size meanwhile.
    CRect client;
    GetClientRect(&client);
    const SIZE panel = PanelSize();
    // The gap is handed on as a delta through the base class. For example, a client area of
    // 800×600 with the panel now 820×600 passes dw = 20 and dh = 0.
    if (client.Width() != panel.cx || client.Height() != panel.cy)
        CPanelWindow::OnPanelResized(panel.cx - client.Width(), panel.cy - client.Height());
}

SIZE CEditorMainFrame::PanelSize() const
{
    const CWindowRootPanel* panel = GetPanel();
    if (!panel)
        return SIZE{0, 0};
    // Each side is clamped to at least 1, so a zero-sized panel still gives a non-empty area; a
    // missing panel gives 0×0.
    return SIZE{std::max<int32_t>(1, panel->GetRect().Width()), std::max<int32_t>(1, panel->GetRect().Height())};
}

LRESULT CEditorMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND)
    {
        // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked
        // off before comparing with SC_MAXIMIZE and SC_RESTORE.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_MAXIMIZE)
            EnterCaptionlessMaximized();
        else if (command == SC_RESTORE)
            LeaveCaptionlessMaximized();
    }
    // The base class still receives every message, including a maximise or restore handled above.
    return CPanelWindow::WindowProc(message, wParam, lParam);
}

void CEditorMainFrame::OnLButtonDblClk(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // Only a double click outside the client rectangle, beside the centred panel, leaves the mode;
    // clicks on the panel go to the base class as usual.
    if (m_maximized && !client.PtInRect(point))
    {
        LeaveCaptionlessMaximized();
        return;
    }
    CPanelWindow::OnLButtonDblClk(flags, point);
}

void CEditorMainFrame::OnPanelResized(int32_t dw, int32_t dh)
{
    // While maximised, the screen fixes the window's size, so a panel resize only re-centres the
    // panel; otherwise the base class handles the deltas.
    if (m_maximized)
        CenterClientArea(this, PanelSize());
    else
        CPanelWindow::OnPanelResized(dw, dh);
}

void CEditorMainFrame::OnDropFiles(const std::vector<std::string>& paths)
{
    // The frame is activated before opening; the paths are opened in the order given, and without
    // the editor application nothing is opened.
    SetActiveWindow();
    auto* app = CEditorApp::GetEditorApp();
    if (!app)
        return;
    for (const std::string& path : paths)
        app->OpenDocument(path);
}

namespace
{
// The Japanese resources' menu texts, by the English text they stand for; the wording follows the
// message catalogue's popup menus.
const std::map<std::string, std::string>& JapaneseMenuTexts()
{
    // Built once, on first use. The keys are the exact English texts used in EnglishMainMenu and
    // ToolBar, ampersands included.
    static const std::map<std::string, std::string> texts = {
        {"&File", "ファイル(&F)"},
        {"&Open...", "開く(&O)..."},
        {"&Save", "保存(&S)"},
        {"Save &As...", "名前を付けて保存(&A)..."},
        {"Import S&MF...", "SMF をインポート(&M)..."},
        {"Export SM&F...", "SMF をエクスポート(&F)..."},
        {"E&xit", "終了(&X)"},
        {"&Edit", "編集(&E)"},
        {"&Initialize Patch", "パッチの初期化(&I)"},
        {"&Copy", "コピー(&C)"},
        {"&Paste", "貼り付け(&P)"},
        {"Copy &MIDI Message to Clipboard", "MIDI メッセージをクリップボードにコピー(&M)"},
        {"&View", "表示(&V)"},
        {"&Tool Bar", "ツール バー(&T)"},
        {"&Status Bar", "ステータス バー(&S)"},
        {"&Diagnostics", "診断メッセージ(&D)"},
        {"&Setup", "設定(&S)"},
        {"Set Up &MIDI Devices...", "MIDI 機器の設定(&M)..."},
        {"&Help", "ヘルプ(&H)"},
        {"Talvarix Editor &Manual", "Talvarix Editor の使いかた(&M)"},
        {"&About Talvarix Editor...", "Talvarix Editor について(&A)..."},
        // The tool bar's buttons.
        {"Open", "開く"},
        {"Save", "保存"},
        {"Import SMF", "SMF インポート"},
        {"Export SMF", "SMF エクスポート"},
        {"About", "情報"},
    };
    return texts;
}
}

std::vector<CBarMenu> CEditorMainFrame::MainMenu()
{
    std::vector<CBarMenu> menus = EnglishMainMenu();
    // Any language string other than "English" selects the Japanese texts.
    if (LoadResourceString(IDS_LANGUAGE) != "English")
        TranslateBarMenus(menus, JapaneseMenuTexts());
    return menus;
}

std::vector<CBarMenu> CEditorMainFrame::EnglishMainMenu()
{
    using C = CEditorCommands;
    // Builds one Copy or Paste submenu: four tone entries numbered upward from tone1, then a
    // separator and the three effect entries. For tone1 = kCopyTone1, the third entry is id
    // kCopyTone1 + 2, labelled "Patch Tone 3".
    auto patchParts = [](UINT tone1, UINT mfx, UINT chorus, UINT reverb) {
        std::vector<CBarCommand> parts;
        for (UINT tone = 0; tone < 4; ++tone)
            parts.push_back({tone1 + tone, "Patch Tone " + std::to_string(tone + 1), ""});
        // Entries with id 0 and no text serve as separators, here and in the tables below.
        parts.push_back({0, "", ""});
        parts.push_back({mfx, "Patch MFX", ""});
        parts.push_back({chorus, "Patch Chorus", ""});
        parts.push_back({reverb, "Patch Reverb", ""});
        return parts;
    };
    CBarMenu file("&File", {{C::kOpen, "&Open...", "Ctrl+O"},
                            {0, "", ""},
                            {C::kSave, "&Save", "Ctrl+S"},
                            {C::kSaveAs, "Save &As...", ""},
                            {0, "", ""},
                            {C::kImportSmf, "Import S&MF...", ""},
                            {C::kExportSmf, "Export SM&F...", ""},
                            {0, "", ""},
                            {C::kExit, "E&xit", ""}});
    // The Copy and Paste entries carry CBarMenu::kSubMenu instead of a command id, under the same
    // captions as the submenus added next.
    CBarMenu edit("&Edit", {{C::kInitializePatch, "&Initialize Patch", ""},
                            {CBarMenu::kSubMenu, "&Copy", ""},
                            {CBarMenu::kSubMenu, "&Paste", ""},
                            {0, "", ""},
                            {C::kCopyMidiMessage, "Copy &MIDI Message to Clipboard", ""}});
    edit.subMenus.emplace_back("&Copy", patchParts(C::kCopyTone1, C::kCopyMfx, C::kCopyChorus, C::kCopyReverb));
    edit.subMenus.emplace_back("&Paste", patchParts(C::kPasteTone1, C::kPasteMfx, C::kPasteChorus, C::kPasteReverb));
    CBarMenu view("&View", {{kToolBarCommand, "&Tool Bar", ""},
                            {kStatusBarCommand, "&Status Bar", ""},
                            {0, "", ""},
                            {kDiagnosticsCommand, "&Diagnostics", ""}});
    CBarMenu setup("&Setup", {{C::kSetUpMidi, "Set Up &MIDI Devices...", ""}});
    // HelpMenu is placed at the end so that Help comes last.
    return {file, edit, view, setup, HelpMenu()};
}

std::vector<CBarCommand> CEditorMainFrame::ToolBar()
{
    using C = CEditorCommands;
    std::vector<CBarCommand> tools{{C::kOpen, "Open", ""},     {C::kSave, "Save", ""},
                                   {0, "", ""},                {C::kImportSmf, "Import SMF", ""},
                                   {C::kExportSmf, "Export SMF", ""}, {0, "", ""},
                                   {C::kSetUpMidi, "MIDI", ""}, {C::kAbout, "About", ""}};
    if (LoadResourceString(IDS_LANGUAGE) != "English")
        TranslateBarCommands(tools, JapaneseMenuTexts());
    return tools;
}

std::string CEditorMainFrame::CommandPrompt(UINT id)
{
    using C = CEditorCommands;
    struct SPrompt
    {
        const char* english;
        const char* japanese;
    };
    // The tone commands are not listed here; their prompts are worked out from the id below.
    static const std::map<UINT, SPrompt> prompts = {
        {C::kOpen, {"Open an existing document", "既存のドキュメントを開きます"}},
        {C::kSave, {"Save the active document", "作業中のドキュメントを保存します"}},
        {C::kSaveAs, {"Save the active document with a new name", "作業中のドキュメントを新しい名前で保存します"}},
        {C::kImportSmf, {"Import SMF", "SMF をインポートします"}},
        {C::kExportSmf, {"Export Patch as SMF", "パッチを SMF としてエクスポートします"}},
        {C::kExit, {"Quit the application; prompts to save documents",
                    "アプリケーションを終了します。ドキュメントを保存するかどうか確認します"}},
        {C::kInitializePatch, {"Initialize Patch", "パッチを初期化します"}},
        {C::kCopyMfx, {"Copy Patch MFX", "パッチ MFX をコピーします"}},
        {C::kCopyChorus, {"Copy Patch Chorus", "パッチ コーラスをコピーします"}},
        {C::kCopyReverb, {"Copy Patch Reverb", "パッチ リバーブをコピーします"}},
        {C::kPasteMfx, {"Paste Patch MFX", "パッチ MFX を貼り付けます"}},
        {C::kPasteChorus, {"Paste Patch Chorus", "パッチ コーラスを貼り付けます"}},
        {C::kPasteReverb, {"Paste Patch Reverb", "パッチ リバーブを貼り付けます"}},
        {C::kCopyMidiMessage, {"Copy MIDI message to clipboard", "MIDI メッセージをクリップボードにコピーします"}},
        {kToolBarCommand, {"Show or hide the tool bar", "ツール バーの表示／非表示を切り替えます"}},
        {kStatusBarCommand, {"Show or hide the status bar", "ステータス バーの表示／非表示を切り替えます"}},
        {kDiagnosticsCommand, {"Show or hide the window of the diagnostic messages",
                               "診断メッセージのウィンドウの表示／非表示を切り替えます"}},
        {C::kSetUpMidi, {"Set up MIDI devices", "MIDI 機器を設定します"}},
        {C::kManual, {"Display the Talvarix editor manual", "Talvarix Editor の使いかたを表示します"}},
        {C::kAbout, {"Display program information, version number and copyright",
                     "プログラム情報、バージョン、著作権を表示します"}},
    };
    const bool english = LoadResourceString(IDS_LANGUAGE) == "English";
    auto text = [english](const std::string& englishText, const std::string& japanese) {
        return english ? englishText : japanese;
    };
    // The tone ranges are checked before the table and assume four consecutive ids each. For
    // example, kCopyTone1 + 2 gives tone "3" and "Copy Patch Tone 3".
    if (id >= C::kCopyTone1 && id <= C::kCopyTone4)
    {
        const std::string tone = std::to_string(id - C::kCopyTone1 + 1);
        return text("Copy Patch Tone " + tone, "パッチ トーン " + tone + " をコピーします");
    }
    if (id >= C::kPasteTone1 && id <= C::kPasteTone4)
    {
        const std::string tone = std::to_string(id - C::kPasteTone1 + 1);
        return text("Paste Patch Tone " + tone, "パッチ トーン " + tone + " を貼り付けます");
    }
    const auto found = prompts.find(id);
    // An id found in neither range nor table gives an empty string.
    return found == prompts.end() ? std::string() : text(found->second.english, found->second.japanese);
}

CBarMenu CEditorMainFrame::HelpMenu()
{
    using C = CEditorCommands;
    return CBarMenu("&Help", {{C::kManual, "Talvarix Editor &Manual", ""}, {C::kAbout, "&About Talvarix Editor...", ""}});
}

namespace
{
CDocumentDialog* DocumentDialog()
{
    auto* app = CEditorApp::GetEditorApp();
    // The application's document record is used only if it is a CDocumentDialog; otherwise the
    // result is null, and IsCommandEnabled then disables every document command.
    return app ? dynamic_cast<CDocumentDialog*>(&app->GetDocumentRecord()) : nullptr;
}
}

bool CEditorMainFrame::IsCommandEnabled(UINT id) const
{
    // These five commands act on the frame or the application alone, so they stay enabled even
    // without a document dialog.
    if (id == CEditorCommands::kExit || id == CEditorCommands::kSetUpMidi || id == kToolBarCommand ||
        id == kStatusBarCommand || id == kDiagnosticsCommand)
        return true;
    CDocumentDialog* documents = DocumentDialog();
    if (!documents)
        return false;
    bool enabled = false;
    // Both the return value of IsEnabled and the flag it fills must be true for the command to be
    // enabled.
    return CEditorCommands(CBufferAccessor::GetInstance(), *documents).IsEnabled(id, enabled) && enabled;
}

void CEditorMainFrame::RunCommand(UINT id)
{
    if (id == CEditorCommands::kExit)
    {
        // As the window's close box: the save prompt may keep the program open.
        PostMessage(WM_CLOSE, 0, 0);
        return;
    }
    if (id == CEditorCommands::kSetUpMidi)
    {
        ShowEditorMidiSetUp(this);
        return;
    }
    if (id == kToolBarCommand)
    {
        // The View toggles flip the current state; the new state reaches the profile only at
        // close.
        m_menuBar.ShowToolBar(!m_menuBar.IsToolBarShown());
        return;
    }
    if (id == kStatusBarCommand)
    {
        m_menuBar.ShowStatusBar(!m_menuBar.IsStatusBarShown());
        return;
    }
    if (id == kDiagnosticsCommand)
    {
        ShowTraceTextOutWindow(!IsTraceTextOutWindowShown());
        return;
    }
    // Document commands are checked again when run, so a command that became disabled since the
    // bars were last updated does nothing.
    if (!IsCommandEnabled(id))
        return;
    if (CDocumentDialog* documents = DocumentDialog())
        CEditorCommands(CBufferAccessor::GetInstance(), *documents).Run(id);
}

void CEditorMainFrame::OnTimer(UINT_PTR id)
{
    if (IsTransferRunning())
        return;
    // Unlike the sub frame, the main frame also refreshes its tool states on each tick, before the
    // base class's timer work.
    m_menuBar.UpdateToolStates();
    CPanelWindow::OnTimer(id);
}

void CEditorMainFrame::OnClose()
{
    auto* app = CEditorApp::GetEditorApp();
    if (app)
    {
        const int result = app->QuerySaveOnClose();
        // A cancelled or failed save prompt leaves everything as it was: nothing is stored and the
        // program keeps running.
        if (result == CEditorApp::kCancelled || result == CEditorApp::kFailed)
            return;
    }
    // The version is recorded at each close, so the next Create can tell whether the stored bar
    // state may be used.
    GT::SaveFileVersion();
    GT::CIniProfile& profile = GT::CIniProfile::Instance();
    profile.SetInt(kToolBarKey, m_menuBar.IsToolBarShown() ? 1 : 0);
    profile.SetInt(kStatusBarKey, m_menuBar.IsStatusBarShown() ? 1 : 0);
    // Stored under the class name and read back by IsWindowMaximized in the next Create.
    SetWindowMaximized(kClassName, IsCaptionlessMaximized());
    // The window stays until the managers go, so that its position reaches "WindowPosition.txt".
    PostQuitMessage(0);
}

void CEditorMainFrame::OnDestroy()
{
    // The bars are destroyed before the base class tears the window down; the main-window pointer
    // is cleared here and again in the destructor, each time only if it still points here.
    m_menuBar.Destroy();
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    CPanelWindow::OnDestroy();
}

CEditorSubFrame::CEditorSubFrame(CWindowRootPanel* panel, UINT iconId) : CPanelWindow(panel), m_iconId(iconId) {}

bool CEditorSubFrame::Create()
{
    // The base class creates the window first; a failed base Create returns false before any
    // fitting.
    if (!CPanelWindow::Create())
        return false;
    KeepOnScreen(*this);
    return true;
}

std::string CEditorSubFrame::WindowTitle() const
{
    // The titles of the bundled script's windows, by the English title; the wording follows the
    // manual's names of the windows.
    static const std::map<std::string, std::string> japanese = {
        {"PATCH SELECT", "パッチの選択"},
        {"WRITE PATCH", "パッチの書き込み"},
        {"SYSTEM", "システム"},
        {"PATCH COMMON: ALL PARAMETERS", "パッチ・コモン：全パラメーター"},
        {"EFFECTS: ALL PARAMETERS", "エフェクト：全パラメーター"},
        {"SELECTED TONE: ALL PARAMETERS", "選択中のトーン：全パラメーター"},
    };
    // The base class's title is the lookup key; an unlisted title, or any title under English
    // resources, is returned unchanged.
    std::string title = CPanelWindow::WindowTitle();
    if (LoadResourceString(IDS_LANGUAGE) != "English")
        if (const auto found = japanese.find(title); found != japanese.end())
            title = found->second;
    return title;
}

CWnd* CEditorSubFrame::GetOwnerWindow() const
{
    // A non-modal panel, or a frame without a panel, gets no owner.
    if (!GetPanel() || !GetPanel()->IsModal())
        return nullptr;
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    // The main window serves as owner only if it exists, has a window handle and is not this frame
    // itself.
    return main && main != this && main->GetSafeHwnd() ? main : nullptr;
}

LRESULT CEditorSubFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A minimise request for a modal panel's window is swallowed by returning 0 without calling
    // the base class, using the same system-bit mask as the main frame.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE && GetPanel() && GetPanel()->IsModal())
        return 0;
    return CPanelWindow::WindowProc(message, wParam, lParam);
}

void CEditorSubFrame::OnTimer(UINT_PTR id)
{
    // Ticks that arrive during a transfer are dropped, not deferred: the base class never sees
    // them.
    if (!IsTransferRunning())
        CPanelWindow::OnTimer(id);
}

CPanelWindow* CRootPanel::NewWindow()
{
    // Every frame gets the same icon id from the factory singleton, read at this moment, so the
    // icon id must be set before panels open their windows.
    const UINT iconId = CPanelFactory::GetInstance().m_iconId;
    if (GetName() == kMainPanelName)
        return new CEditorMainFrame(this, iconId);
    return new CEditorSubFrame(this, iconId);
}

CPanelFactory& CPanelFactory::GetInstance()
{
    // A function-local static, built on the first call and shared after that.
    static CPanelFactory factory;
    return factory;
}

// Each call makes a new CRootPanel, which the caller owns through the unique_ptr.
std::unique_ptr<CVeyRootPanel> CPanelFactory::CreateRootPanel() { return std::make_unique<CRootPanel>(); }
