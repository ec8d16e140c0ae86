/*
 * Builds a frame's menu bar, tool row and status pane as Qt widgets on the frame's own widget, and
 * ties each entry to a command id. CFrameBars serves an MDI frame: it asks the frame through
 * UpdateCommandUI whether a command may run and sends a chosen command as WM_COMMAND.
 * CWindowMenuBar serves a plain window through callbacks for enabled, run, checked and prompt. In
 * both, menus refresh their entries' states on aboutToShow, and Run refreshes again before it
 * runs, so a stale entry or shortcut cannot run a command that is now off. Resize watchers place
 * the bars on the window's edges and the client area is given the room they leave. Create must
 * come first and succeeds once until Destroy, which hands the widgets to DisposeLater.
 */
#include "platform/FrameBars.h"

#include "platform/Profile.h"
#include "platform/TextCodec_p.h"
#include "platform/Wnd_p.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QUrl>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <map>

namespace
{
// Keeps the bars on the frame's edges whenever the frame changes size.
class CBarPlacer final : public QObject
{
public:
    // Parented to the frame, so it goes with the frame unless Destroy deletes it first; it only
    // watches the frame's events.
    CBarPlacer(QWidget* frame, QWidget* top, QWidget* tools, QWidget* status)
        : QObject(frame), m_frame(frame), m_menu(top), m_tools(tools), m_status(status)
    {
        frame->installEventFilter(this);
    }
    // Stacks the menu at the top, the tool row under it and the status pane at the bottom, all at
    // the frame's width, then records the room taken. Example: frame 600 high, menu 24, tools 30,
    // status 20: tools at y 24, status at y 580, top 54, bottom 20.
    void Place()
    {
        const int width = m_frame->width();
        const int menuHeight = m_menu->sizeHint().height();
        // A hidden bar leaves its room to the client area.
        const int toolHeight = m_tools->isHidden() ? 0 : m_tools->sizeHint().height();
        const int statusHeight = m_status->isHidden() ? 0 : m_status->sizeHint().height();
        m_menu->setGeometry(0, 0, width, menuHeight);
        m_tools->setGeometry(0, menuHeight, width, toolHeight);
        m_status->setGeometry(0, m_frame->height() - statusHeight, width, statusHeight);
        // Raised above their siblings, so widgets the frame adds later do not cover the bars.
        m_menu->raise();
        m_tools->raise();
        m_status->raise();
        top = menuHeight + toolHeight;
        bottom = statusHeight;
    }
    // The room the bars take at the top and bottom, valid after Place; the caller passes them to
    // SetClientInsets.
    int top = 0;
    int bottom = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Place();
        // Returns false so the frame still gets its own resize event.
        return false;
    }

private:
    QWidget* m_frame;
    QWidget* m_menu;
    QWidget* m_tools;
    QWidget* m_status;
};
}

namespace
{
// A bar can go from inside its own handler: File > Exit closes the frame while the menu still
// delivers the click, a tool button while it still emits clicked. The bar is hidden and silenced
// now and deleted at the next turn of the main loop, with the window's own widget.
template <class T>
void DisposeLater(QPointer<T>& held)
{
    // The holder is cleared before anything else, so the owner can never reach the object again,
    // whatever happens below.
    T* object = held.data();
    held = nullptr;
    if (!object)
        return;
    // Without an application no main loop runs, so a later deletion would never happen: delete
    // now.
    if (!QCoreApplication::instance())
    {
        delete object;
        return;
    }
    object->setProperty(PlatformDetail::kDisposedProperty, true);
    // The object's signals and those of every child are blocked, so a click still being delivered
    // reaches no handler.
    object->blockSignals(true);
    for (QObject* part : object->template findChildren<QObject*>())
        part->blockSignals(true);
    // Hidden or disabled at once, so for the rest of this turn it neither shows nor takes a key.
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->hide();
    if (auto* action = qobject_cast<QAction*>(object))
        action->setEnabled(false);
    object->deleteLater();
}

// The menu shows the key; a separate action of the window takes it, one that is never greyed (a
// greyed action takes no key), so the key always asks afresh whether the command may run now.
QAction* AddShortcutKey(QWidget* widget, const std::string& shortcut, std::function<void()> run)
{
    // Parented to the widget, so the key goes when the window's widget goes or when DisposeLater
    // takes it.
    auto* key = new QAction(widget);
    key->setShortcut(QKeySequence(PlatformDetail::TextFromBytes(shortcut)));
    // A window shortcut fires wherever the focus is inside the window, not only when the menu is
    // open.
    key->setShortcutContext(Qt::WindowShortcut);
    widget->addAction(key);
    // With the key as context object, the connection ends when the key is deleted.
    QObject::connect(key, &QAction::triggered, key, std::move(run));
    return key;
}

// A tool bar: a row of flat text buttons, a gap for each separator; `fit` finishes each button
// for its command.
QWidget* MakeToolRow(QWidget* parent, const std::vector<CBarCommand>& tools, int margin,
                     const std::function<void(QToolButton*, const CBarCommand&)>& fit)
{
    auto* row = new QWidget(parent);
    row->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2);
    for (const CBarCommand& tool : tools)
    {
        // Id 0 marks a separator, which becomes an 8-pixel gap rather than a button.
        if (tool.id == 0)
        {
            layout->addSpacing(8);
            continue;
        }
        auto* button = new QToolButton(row);
        fit(button, tool);
        button->setAutoRaise(true);
        layout->addWidget(button);
    }
    // The stretch takes the spare width, so the buttons stay packed at the left.
    layout->addStretch(1);
    return row;
}

// A status bar of one pane.
QLabel* MakeStatusPane(QWidget* parent)
{
    auto* status = new QLabel(parent);
    status->setContentsMargins(4, 2, 4, 2);
    status->setFrameShape(QFrame::StyledPanel);
    status->setAutoFillBackground(true);
    return status;
}
}

// Takes the files the desktop drops on the frame.
class CDropTarget final : public QObject
{
public:
    // Parented to the frame; without setAcceptDrops no drag events would reach the filter at all.
    CDropTarget(QWidget* frame, CFrameBars::FDropFiles handler) : QObject(frame), m_handler(std::move(handler))
    {
        frame->setAcceptDrops(true);
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A drag is accepted only when it carries URLs; the event is consumed either way, so the
        // frame itself never handles it.
        if (event->type() == QEvent::DragEnter)
        {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (enter->mimeData()->hasUrls())
                enter->acceptProposedAction();
            return true;
        }
        if (event->type() != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> paths;
        // Only local files are passed on, as paths in the local 8-bit encoding; other URLs are
        // left out.
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toLocal8Bit().toStdString());
        drop->acceptProposedAction();
        // The handler runs only when at least one local path was found and a handler was given.
        if (!paths.empty() && m_handler)
            m_handler(paths);
        return true;
    }

private:
    CFrameBars::FDropFiles m_handler;
};

// The bars' state for one frame; all of it is cleared or disposed by Destroy.
struct CFrameBars::Impl
{
    // Null until Create and again after Destroy; Create refuses to run while it is set.
    CMDIFrameWnd* frame = nullptr;
    QPointer<QMenuBar> menuBar;
    QPointer<QWidget> toolBar;
    QPointer<QLabel> status;
    CBarPlacer* placer = nullptr;
    QPointer<CDropTarget> drop;
    std::vector<QPointer<QAction>> keys;
    // A multimap because one command id may appear in several menu entries; Refresh updates all of
    // them.
    std::multimap<UINT, QPointer<QAction>> actions;
    std::multimap<UINT, QPointer<QToolButton>> buttons;
    // The last enabled state Refresh found for each id; IsCommandEnabled reads it, and an id never
    // refreshed reads as disabled.
    std::map<UINT, bool> enabled;
    // The program's menus outlive the bars: what ties them to the bars goes with the bars.
    std::vector<QMetaObject::Connection> programMenuLinks;

    // Asks the frame for the command's state through a CCmdUI, records it, and applies it to every
    // entry and button of that id. Buttons take only the enabled state. Returns whether the
    // command is enabled.
    bool Refresh(UINT id)
    {
        CCmdUI ui(id);
        frame->UpdateCommandUI(&ui);
        enabled[id] = ui.m_enabled;
        auto range = actions.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second)
            {
                it->second->setEnabled(ui.m_enabled);
                // An entry that was ever checked stays checkable afterwards, even when the frame
                // later reports no check.
                it->second->setCheckable(ui.m_check != 0 || it->second->isCheckable());
                it->second->setChecked(ui.m_check != 0);
            }
        auto buttonRange = buttons.equal_range(id);
        for (auto it = buttonRange.first; it != buttonRange.second; ++it)
            if (it->second)
                it->second->setEnabled(ui.m_enabled);
        return ui.m_enabled;
    }

    // Runs the command only when the frame still has a window and a fresh Refresh says it is
    // enabled.
    void Run(UINT id)
    {
        // A shortcut may fire while the entry shows an old state: ask again first.
        if (frame && frame->GetSafeHwnd() && Refresh(id))
            frame->SendMessage(WM_COMMAND, id, 0);
    }

    // The command entries at the top of a program's menu, tracked for the update pass.
    std::vector<UINT> TrackCommands(QMenu* popup)
    {
        // Separators and sub-menu entries are skipped; an entry's command id is read from its
        // action data.
        std::vector<UINT> ids;
        for (QAction* action : popup->actions())
        {
            if (action->isSeparator() || action->menu())
                continue;
            const UINT id = static_cast<UINT>(action->data().toULongLong());
            auto range = actions.equal_range(id);
            // An action is added only if not already listed under its id, so calling this on every
            // open adds no duplicates.
            if (std::none_of(range.first, range.second, [action](const auto& entry) { return entry.second == action; }))
                actions.emplace(id, action);
            ids.push_back(id);
        }
        return ids;
    }

    // A menu the program keeps: the bar shows it, lets the frame rebuild it before it opens, and
    // runs what is chosen in it.
    void AddProgramMenu(const CBarMenu& menu)
    {
        // A program menu with no Qt menu behind it is left out of the bar.
        QMenu* popup = PlatformDetail::QtMenuOf(*menu.popup);
        if (!popup)
            return;
        popup->setTitle(PlatformDetail::TextFromBytes(menu.title));
        // The program's own QMenu is placed in the bar, so changes the program makes to it show
        // there.
        menuBar->addMenu(popup);
        TrackCommands(popup);
        // Raw pointers are captured; Destroy disconnects these links, so they never run after the
        // bars are gone.
        Impl* impl = this;
        CMenu* owner = menu.popup;
        // Before the menu opens, the frame gets WM_INITMENUPOPUP with the program's menu so it can
        // rebuild the entries; those entries are then tracked anew and refreshed.
        programMenuLinks.push_back(QObject::connect(popup, &QMenu::aboutToShow, popup, [impl, owner, popup] {
            if (!impl->frame || !impl->frame->GetSafeHwnd())
                return;
            impl->frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(owner));
            for (UINT id : impl->TrackCommands(popup))
                impl->Refresh(id);
        }));
        // Qt tells the top menu of what is chosen in its sub-menus too.
        programMenuLinks.push_back(QObject::connect(popup, &QMenu::triggered, popup, [impl](QAction* action) {
            // Separators and sub-menu titles run nothing; every other entry runs its id.
            if (!action->isSeparator() && !action->menu())
                impl->Run(static_cast<UINT>(action->data().toULongLong()));
        }));
    }
};

CFrameBars::CFrameBars() : d(std::make_unique<Impl>()) {}

// Destroy is safe to reach here after an explicit Destroy, since it only acts on what is still
// held.
CFrameBars::~CFrameBars() { Destroy(); }

// Fails when the frame has no widget or the bars already exist.
bool CFrameBars::Create(CMDIFrameWnd* frame, const std::vector<CBarMenu>& menus, const std::vector<CBarCommand>& tools)
{
    QWidget* widget = frame && frame->GetImpl() ? frame->GetImpl()->widget.data() : nullptr;
    if (!widget || d->frame)
        return false;
    d->frame = frame;
    Impl* impl = d.get();
    // Not a native menu bar, so the bar stays inside the window where Place can position it.
    d->menuBar = new QMenuBar(widget);
    d->menuBar->setNativeMenuBar(false);
    for (const CBarMenu& menu : menus)
    {
        // A menu given as the program's own popup is shown as it is; the others are built from
        // their command lists.
        if (menu.popup)
        {
            d->AddProgramMenu(menu);
            continue;
        }
        QMenu* popup = d->menuBar->addMenu(PlatformDetail::TextFromBytes(menu.title));
        std::vector<UINT> ids;
        for (const CBarCommand& command : menu.commands)
        {
            if (command.id == 0)
            {
                popup->addSeparator();
                continue;
            }
            QString text = PlatformDetail::TextFromBytes(command.text);
            const UINT id = command.id;
            // The key text after a tab shows in the menu's shortcut column; the key itself is a
            // separate window action.
            if (!command.shortcut.empty())
            {
                text += QLatin1Char('\t') + PlatformDetail::TextFromBytes(command.shortcut);
                d->keys.push_back(AddShortcutKey(widget, command.shortcut, [impl, id] { impl->Run(id); }));
            }
            QAction* action = popup->addAction(text);
            QObject::connect(action, &QAction::triggered, action, [impl, id] { impl->Run(id); });
            // The list's entry stands in for a list rebuilt at each open. Example: three items and
            // listFirstId 100 give entries "&1", "&2" and "&3" with ids 100, 101 and 102, inserted
            // before the holder, which is hidden while the list is not empty. The holder and list
            // entries are not kept in actions, so the open refresh leaves them alone.
            if (menu.listItems && id == menu.listFirstId)
            {
                // The list's place holder: no command of its own.
                action->setEnabled(false);
                QPointer<QAction> holder(action);
                // Shared so every call of the lambda sees and replaces the entries made by the
                // previous open.
                auto made = std::make_shared<std::vector<QPointer<QAction>>>();
                const auto items = menu.listItems;
                QObject::connect(popup, &QMenu::aboutToShow, popup, [impl, popup, holder, made, items, id] {
                    // The previous open's entries are deleted before new ones are made, so entries
                    // never pile up.
                    for (QPointer<QAction>& old : *made)
                        delete old.data();
                    made->clear();
                    const std::vector<std::string> texts = items();
                    if (holder)
                        holder->setVisible(texts.empty());
                    for (size_t i = 0; i < texts.size(); ++i)
                    {
                        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(PlatformDetail::TextFromBytes(texts[i]));
                        auto* entry = new QAction(text, popup);
                        popup->insertAction(holder, entry);
                        const UINT entryId = id + static_cast<UINT>(i);
                        QObject::connect(entry, &QAction::triggered, entry, [impl, entryId] { impl->Run(entryId); });
                        made->push_back(entry);
                    }
                });
                continue;
            }
            d->actions.emplace(id, action);
            ids.push_back(id);
        }
        // Each open refreshes the ids of this menu's own entries, the list's excepted.
        QObject::connect(popup, &QMenu::aboutToShow, popup, [impl, ids] {
            for (UINT id : ids)
                impl->Refresh(id);
        });
    }
    // Each button runs its command when clicked and is recorded so Refresh can grey it with the
    // menu entries of its id.
    d->toolBar = MakeToolRow(widget, tools, 2, [impl, this](QToolButton* button, const CBarCommand& tool) {
        button->setText(PlatformDetail::TextFromBytes(tool.text));
        const UINT id = tool.id;
        QObject::connect(button, &QToolButton::clicked, button, [impl, id] { impl->Run(id); });
        d->buttons.emplace(id, button);
    });
    d->status = MakeStatusPane(widget);
    d->status->setText(QStringLiteral("Ready"));
    // The placer is made only once all three bars exist; its first Place gives the heights for the
    // client insets.
    d->placer = new CBarPlacer(widget, d->menuBar, d->toolBar, d->status);
    d->placer->Place();
    d->menuBar->show();
    d->toolBar->show();
    d->status->show();
    frame->SetClientInsets(d->placer->top, d->placer->bottom);
    // The entries start with the frame's current states rather than Qt's defaults.
    UpdateCommandStates();
    return true;
}

// Does nothing before Create; a new handler replaces the drop target of an earlier one.
void CFrameBars::AcceptDroppedFiles(FDropFiles handler)
{
    QWidget* widget = d->frame && d->frame->GetImpl() ? d->frame->GetImpl()->widget.data() : nullptr;
    if (!widget)
        return;
    delete d->drop.data();
    d->drop = new CDropTarget(widget, std::move(handler));
}

// Order matters: the placer goes before the bars so no resize places a bar being disposed, and the
// program menu links are cut before the bars go, since those menus live on. Clearing frame lets a
// later Create run again.
void CFrameBars::Destroy()
{
    delete d->drop.data();
    for (QPointer<QAction>& key : d->keys)
        DisposeLater(key);
    d->keys.clear();
    delete d->placer;
    d->placer = nullptr;
    for (const QMetaObject::Connection& link : d->programMenuLinks)
        QObject::disconnect(link);
    d->programMenuLinks.clear();
    DisposeLater(d->menuBar);
    DisposeLater(d->toolBar);
    DisposeLater(d->status);
    d->actions.clear();
    d->buttons.clear();
    d->frame = nullptr;
}

namespace
{
// Shows or hides one of the frame's bars and gives the client area the room that changed.
void ShowBar(QWidget* bar, bool show, CBarPlacer* placer, CMDIFrameWnd* frame)
{
    // Returns at once when the bar is already as asked, for example asking to show a bar that is
    // shown, so nothing is placed again.
    if (!bar || !placer || !frame || bar->isHidden() != show)
        return;
    bar->setVisible(show);
    placer->Place();
    frame->SetClientInsets(placer->top, placer->bottom);
}
}

void CFrameBars::ShowToolBar(bool show) { ShowBar(d->toolBar, show, d->placer, d->frame); }

// False before Create and after Destroy, when no bar exists.
bool CFrameBars::IsToolBarShown() const { return d->toolBar && !d->toolBar->isHidden(); }

void CFrameBars::ShowStatusBar(bool show) { ShowBar(d->status, show, d->placer, d->frame); }

bool CFrameBars::IsStatusBarShown() const { return d->status && !d->status->isHidden(); }

// Writes a count of two to "<name>-Summary" and, for each bar, a "<name>-Bar<i>" section with its
// id and visibility; for "Main", the tool bar goes to "Main-Bar0".
void CFrameBars::SaveBarState(const std::string& profileName) const
{
    if (!d->frame)
        return;
    const std::pair<UINT, bool> bars[] = {{ID_VIEW_TOOLBAR, IsToolBarShown()}, {ID_VIEW_STATUS_BAR, IsStatusBarShown()}};
    WriteProfileInt(profileName + "-Summary", "Bars", static_cast<int32_t>(std::size(bars)));
    for (size_t i = 0; i < std::size(bars); ++i)
    {
        const std::string section = profileName + "-Bar" + std::to_string(i);
        WriteProfileInt(section, "BarID", static_cast<int32_t>(bars[i].first));
        WriteProfileInt(section, "Visible", bars[i].second ? 1 : 0);
    }
}

// Returns false before Create or when no count was stored. A missing Visible value counts as
// shown, and ids other than the two bars are ignored.
bool CFrameBars::LoadBarState(const std::string& profileName)
{
    const int32_t count = GetProfileInt(profileName + "-Summary", "Bars", 0);
    if (!d->frame || count <= 0)
        return false;
    // Only as many entries as bars could have been stored: the count is read from a file.
    for (int32_t i = 0; i < std::min<int32_t>(count, 16); ++i)
    {
        const std::string section = profileName + "-Bar" + std::to_string(i);
        const bool visible = GetProfileInt(section, "Visible", 1) != 0;
        switch (static_cast<UINT>(GetProfileInt(section, "BarID", 0)))
        {
        case ID_VIEW_TOOLBAR: ShowToolBar(visible); break;
        case ID_VIEW_STATUS_BAR: ShowStatusBar(visible); break;
        default: break;
        }
    }
    return true;
}

void CFrameBars::UpdateCommandStates()
{
    if (!d->frame || !d->frame->GetSafeHwnd())
        return;
    UINT last = 0;
    // The multimap keeps equal ids together, so comparing with the last id refreshes each id once
    // however many entries share it.
    for (const auto& entry : d->actions)
        if (entry.first != last)
            d->Refresh(last = entry.first);
    // Buttons whose id has no menu entry were not covered above and are refreshed here.
    for (const auto& entry : d->buttons)
        if (!d->actions.count(entry.first))
            d->Refresh(entry.first);
}

void CFrameBars::SetStatusText(const std::string& text)
{
    if (d->status)
        d->status->setText(PlatformDetail::TextFromBytes(text));
}

std::string CFrameBars::GetStatusText() const
{
    return d->status ? PlatformDetail::TextToBytes(d->status->text()) : std::string();
}

bool CFrameBars::IsCommandEnabled(UINT id) const
{
    // An id that Refresh never saw reads as disabled.
    const auto found = d->enabled.find(id);
    return found != d->enabled.end() && found->second;
}

// Adds a further key for a command; it fails before Create, when there is no menu bar to go with
// it.
bool CFrameBars::AddKey(UINT id, const std::string& shortcut)
{
    QWidget* widget = d->frame && d->frame->GetImpl() ? d->frame->GetImpl()->widget.data() : nullptr;
    if (!widget || !d->menuBar)
        return false;
    Impl* impl = d.get();
    d->keys.push_back(AddShortcutKey(widget, shortcut, [impl, id] { impl->Run(id); }));
    return true;
}

// ---- a plain window's menu bar ----

namespace
{
// Keeps the bar as wide as the window.
// Runs `react` whenever the watched widget gets an event of the type given: a window's resize
// places its bars, the pointer leaving the tool bar clears the status bar's prompt.
class CEventWatcher final : public QObject
{
public:
    // Parented to the watched widget, so it goes with it; the event is never consumed.
    CEventWatcher(QWidget* watched, QEvent::Type type, std::function<void()> react)
        : QObject(watched), m_type(type), m_react(std::move(react))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_react();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_react;
};
}

// The bars of a plain window, whose command states and actions come from the callbacks given to
// Create and CreateBars.
struct CWindowMenuBar::Impl
{
    CWnd* window = nullptr;
    QPointer<QMenuBar> bar;
    QPointer<QWidget> toolBar;
    QPointer<QLabel> status;
    CEventWatcher* placer = nullptr;
    std::vector<QPointer<QAction>> keys;
    std::multimap<UINT, QPointer<QAction>> actions;
    std::map<UINT, bool> enabled;
    FIsEnabled isEnabled;
    FRun run;
    FIsChecked isChecked;
    FPrompt prompt;

    // Without an enabled callback every command is enabled. A check callback returning a negative
    // value, or none at all, leaves the check as it is; zero or more makes the entry checkable and
    // checks it when not zero.
    bool Refresh(UINT id)
    {
        const bool on = isEnabled ? isEnabled(id) : true;
        const int check = isChecked ? isChecked(id) : -1;
        enabled[id] = on;
        auto range = actions.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second)
            {
                it->second->setEnabled(on);
                if (check >= 0)
                {
                    it->second->setCheckable(true);
                    it->second->setChecked(check != 0);
                }
            }
        return on;
    }

    // As in the frame's Run: a fresh Refresh decides, and a missing run callback runs nothing.
    void Run(UINT id)
    {
        // A shortcut may fire while the entry shows an old state: ask again first.
        if (window && window->GetSafeHwnd() && Refresh(id) && run)
            run(id);
    }

    // Id 0 or a missing prompt callback clears the status text.
    void ShowPrompt(UINT id)
    {
        if (status)
            status->setText(PlatformDetail::TextFromBytes(prompt && id ? prompt(id) : std::string()));
    }

    // The entry's action, shown on the status bar while the pointer is over it.
    QAction* MakeAction(QAction* action, UINT id)
    {
        Impl* impl = this;
        QObject::connect(action, &QAction::triggered, action, [impl, id] { impl->Run(id); });
        QObject::connect(action, &QAction::hovered, action, [impl, id] { impl->ShowPrompt(id); });
        actions.emplace(id, action);
        return action;
    }

    // Fills `popup` with the menu's entries (and its sub-menus, in their places).
    void AddMenu(QMenu* popup, const CBarMenu& menu, QWidget* widget)
    {
        Impl* impl = this;
        std::vector<UINT> ids;
        size_t nextSubMenu = 0;
        for (const CBarCommand& command : menu.commands)
        {
            if (command.id == 0)
            {
                popup->addSeparator();
                continue;
            }
            if (command.id == CBarMenu::kSubMenu)
            {
                if (nextSubMenu < menu.subMenus.size())
                    AddMenu(popup->addMenu(PlatformDetail::TextFromBytes(command.text)), menu.subMenus[nextSubMenu++], widget);
                continue;
            }
            QString text = PlatformDetail::TextFromBytes(command.text);
            const UINT id = command.id;
            if (!command.shortcut.empty())
            {
                text += QLatin1Char('\t') + PlatformDetail::TextFromBytes(command.shortcut);
                keys.push_back(AddShortcutKey(widget, command.shortcut, [impl, id] { impl->Run(id); }));
            }
            MakeAction(popup->addAction(text), id);
            ids.push_back(id);
        }
        QObject::connect(popup, &QMenu::aboutToShow, popup, [impl, ids] {
            for (UINT id : ids)
                impl->Refresh(id);
        });
        // Closing the menu clears the prompt that hovering left on the status bar.
        QObject::connect(popup, &QMenu::aboutToHide, popup, [impl] { impl->ShowPrompt(0); });
    }

    void ShowBar(QWidget* which, bool show)
    {
        // Nothing happens when the bar is already in the asked state.
        if (!which || show == !which->isHidden())
            return;
        which->setVisible(show);
        Relayout();
    }

    // A missing or hidden bar takes no room.
    int Height(QWidget* bar) const { return bar && !bar->isHidden() ? bar->sizeHint().height() : 0; }

    // The menu bar at the top, the tool bar below it, the status bar at the bottom.
    void Place()
    {
        QWidget* widget = window ? window->GetImpl()->widget.data() : nullptr;
        if (!widget)
            return;
        const int menuHeight = Height(bar);
        if (bar)
            bar->setGeometry(0, 0, widget->width(), bar->sizeHint().height());
        if (toolBar)
            toolBar->setGeometry(0, menuHeight, widget->width(), toolBar->sizeHint().height());
        if (status)
        {
            const int height = status->sizeHint().height();
            status->setGeometry(0, widget->height() - height, widget->width(), height);
        }
    }

    // Moves the client area between the bars shown, growing or shrinking the window so the client
    // area keeps its size (unless the window is maximised).
    void Relayout()
    {
        CWnd::Impl* w = window->GetImpl();
        QWidget* widget = w->widget;
        if (!widget)
            return;
        const int top = Height(bar) + Height(toolBar);
        const int bottom = Height(status);
        const int change = (top - w->clientTop) + (bottom - w->clientBottom);
        if (top == w->clientTop && bottom == w->clientBottom)
            return;
        w->clientTop = top;
        w->clientBottom = bottom;
        // The back buffer is dropped here, since the client area moves within the window.
        w->DropBackBuffer();
        // A maximised window keeps its size: the client area gives and takes the room, and the
        // size it returns to changes instead.
        if (!widget->isMaximized() && !widget->isFullScreen())
            PlatformDetail::SetWindowGeometry(*w, QRect(widget->pos(), QSize(widget->width(), widget->height() + change)),
                                              false);
        else if (w->heldSize.isValid())
            w->heldSize.rheight() += change;
        Place();
        widget->update();
    }
};

CWindowMenuBar::CWindowMenuBar() : d(std::make_unique<Impl>()) {}

CWindowMenuBar::~CWindowMenuBar() { Destroy(); }

// Fails when the window has no widget or the bar already exists; Relayout then gives the menu bar
// its room.
bool CWindowMenuBar::Create(CWnd* window, const std::vector<CBarMenu>& menus, FIsEnabled isEnabled, FRun run)
{
    QWidget* widget = window && window->GetImpl() ? window->GetImpl()->widget.data() : nullptr;
    if (!widget || d->window)
        return false;
    d->window = window;
    d->isEnabled = std::move(isEnabled);
    d->run = std::move(run);
    d->bar = new QMenuBar(widget);
    d->bar->setNativeMenuBar(false);
    for (const CBarMenu& menu : menus)
        d->AddMenu(d->bar->addMenu(PlatformDetail::TextFromBytes(menu.title)), menu, widget);
    Impl* impl = d.get();
    d->placer = new CEventWatcher(widget, QEvent::Resize, [impl] { impl->Place(); });
    d->bar->show();
    d->Relayout();
    return true;
}

// Needs Create first and runs once. Each tool button's default action is made by MakeAction, so
// Refresh greys buttons and menu entries of one id together, and the prompt also serves as the
// tooltip.
bool CWindowMenuBar::CreateBars(const std::vector<CBarCommand>& tools, FIsChecked isChecked, FPrompt prompt)
{
    QWidget* widget = d->window ? d->window->GetImpl()->widget.data() : nullptr;
    if (!widget || d->toolBar)
        return false;
    d->isChecked = std::move(isChecked);
    d->prompt = std::move(prompt);
    Impl* impl = d.get();
    d->toolBar = MakeToolRow(widget, tools, 3, [impl](QToolButton* button, const CBarCommand& tool) {
        auto* action = new QAction(PlatformDetail::TextFromBytes(tool.text), button);
        if (impl->prompt)
            action->setToolTip(PlatformDetail::TextFromBytes(impl->prompt(tool.id)));
        button->setDefaultAction(impl->MakeAction(action, tool.id));
    });
    // When the pointer leaves the tool row, the prompt of the last button hovered is cleared.
    new CEventWatcher(d->toolBar, QEvent::Leave, [impl] { impl->ShowPrompt(0); });
    d->status = MakeStatusPane(widget);
    // Both are made hidden: the saved state or the View menu shows them.
    d->toolBar->hide();
    d->status->hide();
    d->Place();
    return true;
}

// Does nothing when the bar was never made or is already destroyed.
void CWindowMenuBar::Destroy()
{
    if (!d->window)
        return;
    if (!QCoreApplication::instance())
    {
        // A window destroyed after the application has ended (a static teardown at exit): the
        // bar's shortcuts and menus died with the application's objects; only forget them.
        d->keys.clear();
        d->placer = nullptr;
        d->actions.clear();
        d->window = nullptr;
        return;
    }
    for (QPointer<QAction>& key : d->keys)
        DisposeLater(key);
    d->keys.clear();
    delete d->placer;
    d->placer = nullptr;
    DisposeLater(d->bar);
    DisposeLater(d->toolBar);
    DisposeLater(d->status);
    // The disposed bars' holders are now null, so their heights count as zero and Relayout gives
    // their room back to the client area.
    if (d->window->GetImpl()->widget)
        d->Relayout();
    d->actions.clear();
    d->window = nullptr;
}

void CWindowMenuBar::Show(bool show) { d->ShowBar(d->bar, show); }

bool CWindowMenuBar::IsShown() const { return d->bar && !d->bar->isHidden(); }

void CWindowMenuBar::ShowToolBar(bool show) { d->ShowBar(d->toolBar, show); }

bool CWindowMenuBar::IsToolBarShown() const { return d->toolBar && !d->toolBar->isHidden(); }

void CWindowMenuBar::ShowStatusBar(bool show) { d->ShowBar(d->status, show); }

bool CWindowMenuBar::IsStatusBarShown() const { return d->status && !d->status->isHidden(); }

void CWindowMenuBar::UpdateToolStates()
{
    // Nothing is refreshed while the tool row is missing or hidden.
    if (!d->toolBar || d->toolBar->isHidden())
        return;
    // Each button's command id is found by searching the recorded actions for its default action;
    // a button without one is skipped.
    for (QToolButton* button : d->toolBar->findChildren<QToolButton*>())
        if (QAction* action = button->defaultAction())
            for (const auto& entry : d->actions)
                if (entry.second == action)
                {
                    d->Refresh(entry.first);
                    break;
                }
}

std::string CWindowMenuBar::GetStatusText() const
{
    return d->status ? PlatformDetail::TextToBytes(d->status->text()) : std::string();
}

bool CWindowMenuBar::IsCommandEnabled(UINT id) const
{
    const auto found = d->enabled.find(id);
    return found != d->enabled.end() && found->second;
}

// A text with an exact key in the map is replaced; any other is left as it is.
void TranslateBarCommands(std::vector<CBarCommand>& commands, const std::map<std::string, std::string>& texts)
{
    for (CBarCommand& command : commands)
    {
        const auto found = texts.find(command.text);
        if (found != texts.end())
            command.text = found->second;
    }
}

void TranslateBarMenus(std::vector<CBarMenu>& menus, const std::map<std::string, std::string>& texts)
{
    for (CBarMenu& menu : menus)
    {
        const auto found = texts.find(menu.title);
        if (found != texts.end())
            menu.title = found->second;
        TranslateBarCommands(menu.commands, texts);
        // Sub-menus are translated with the same map, at every depth.
        TranslateBarMenus(menu.subMenus, texts);
    }
}
