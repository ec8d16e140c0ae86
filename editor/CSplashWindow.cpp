#include "editor/CSplashWindow.h"

#include "editor/EditorNames.h"
#include "editor/EditorResources.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/WinApp.h"


bool CSplashWindow::Create(CBitmap& bitmap, const std::string& title)
{
    const CSize size = bitmap.GetSize();
    if (!CreateEx(WS_EX_TOOLWINDOW, title.c_str(), WS_POPUP | WS_SYSMENU, CRect(0, 0, size.cx, size.cy), nullptr))
        return false;
    m_bitmap.MoveFrom(bitmap);
    // Centred on the screen.
    CenterOnScreen();
    ShowWindow(SW_SHOW);
    return true;
}

void CSplashWindow::CenterOnScreen()
{
    CRect screen;
    if (!GetScreenWorkArea(&screen))
        return;
    const CSize size = m_bitmap.GetSize();
    SetWindowPos(nullptr, screen.left + (screen.Width() - size.cx) / 2, screen.top + (screen.Height() - size.cy) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSplashWindow::PaintNow()
{
    Invalidate(FALSE);
    UpdateWindow();
}

void CSplashWindow::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    CBitmap* old = memory.SelectObject(&m_bitmap);
    const CSize size = m_bitmap.GetSize();
    dc.BitBlt(0, 0, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

bool CSplashWindow::PaintCoversUpdateRegion() const
{
    CRect client;
    GetClientRect(&client);
    const CSize size = m_bitmap.GetSize();
    return !m_bitmap.IsNull() && client.Width() <= size.cx && client.Height() <= size.cy;
}

CSplash& CSplash::GetInstance()
{
    static CSplash splash;
    return splash;
}

void CSplash::Show(UINT bitmapId, UINT, uint32_t minimumMs)
{
    if (!m_window)
    {
        CBitmap bitmap;
        if (LoadBitmapResource(bitmapId, bitmap))
        {
            auto window = std::make_unique<CSplashWindow>();
            if (window->Create(bitmap, CEditorNames::GetApplicationName()))
            {
                window->PaintNow();
                m_window = std::move(window);
            }
        }
    }
    m_timeouts.Start(kMinimumTimeKey, minimumMs);
}

void CSplash::Refresh()
{
    if (!m_window)
        return;
    m_window->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // No event pass runs while the start reads the script, and a window the window system has not
    // shown yet takes no paint: its exposure, if it has come since, is handled here, and with it
    // the paint it asks for. What is still invalid after that is painted now.
    PumpWindowSystemEvents();
    m_window->UpdateWindow();
}

void CSplash::Close()
{
    if (!m_timeouts.IsExpired(kMinimumTimeKey))
        Sleep(static_cast<uint32_t>(m_timeouts.Remaining(kMinimumTimeKey)));
    m_timeouts.Clear();
    if (m_window)
    {
        m_window->DestroyWindow();
        m_window.reset();
    }
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
            app->m_pMainWnd->Invalidate(FALSE);
}
