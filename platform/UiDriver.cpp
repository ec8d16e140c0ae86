/*
 * Drives the program's Qt widgets the way a user or the window system would. Each UiDriver call
 * finds the widget that the real action would reach: the focused widget or open popup for keys,
 * the deepest child under a client point for the mouse, or the shown menu or dialog of a kind. It
 * then builds the matching Qt event and sends it at once. Client points become widget points by
 * adding the window's client origin. Menus are walked by position from the open popup: entries are
 * made active, sub-menus are opened with the Right key, and the last entry is taken with Return.
 * Some calls also turn the event loop, so that popups and state changes are in place before they
 * return.
 */
#include "platform/UiDriver.h"

#include "platform/TextCodec_p.h"
#include "platform/WindowPlacement.h"
#include "platform/Wnd_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QWindow>

namespace
{
int QtKeyFromVirtual(UINT vk)
{
    // Qt's key codes for A–Z and 0–9 equal their ASCII values, as the virtual-key codes do, so
    // these pass through unchanged.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return static_cast<int>(vk);
    // Both F-key ranges are contiguous, so the offset carries over: VK_F1 + 4 gives Qt::Key_F1 +
    // 4, which is F5.
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk)
    {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_DELETE: return Qt::Key_Delete;
    // 0 marks a key with no mapping; every caller then returns FALSE without sending anything.
    default: return 0;
    }
}

// Only the Shift, Control and UiDriver's own Alt bit count; button bits such as MK_LBUTTON are
// ignored here.
Qt::KeyboardModifiers Modifiers(UINT modifiers)
{
    Qt::KeyboardModifiers m;
    if (modifiers & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (modifiers & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (modifiers & UiDriver::MK_ALT)
        m |= Qt::AltModifier;
    return m;
}

QWidget* FocusTarget()
{
    // While a popup is open it takes the keyboard, so keys go to its focus widget, or to the popup
    // itself when nothing in it has focus.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    // Null when no widget has focus; every keyboard call then reports FALSE.
    return QApplication::focusWidget();
}

// A key as the window system gives it: the shortcut map sees it first, then the focused widget.
void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // An empty text leaves the event's text to QTest::keyClick; a given text is sent exactly, as
    // PressKey does for Return ("\r") and Escape (character 27) and TypeText does for each
    // character.
    if (text.isEmpty())
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    else
        QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(key), text, modifiers);
}

void SendClick(QWidget* widget, QPoint local, Qt::MouseButton button)
{
    // The press may close or delete the widget (a menu entry, a popup). The guard turns null then,
    // and no release is sent to a destroyed object.
    QPointer<QWidget> guard(widget);
    const QPointF global = widget->mapToGlobal(QPointF(local));
    // The pointer is where the user clicks: what opens at the pointer opens there.
    QCursor::setPos(global.toPoint());
    // On a press the button that changes is also reported as held.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    if (!guard)
        return;
    // Only one button was down, so after its release none is held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Null when no popup is open, or when the open popup is not a menu, such as a combo box's list.
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The shown top-level dialog of one kind, or null.
template <class TDialog>
TDialog* OpenDialog()
{
    // Hidden dialogs that are kept alive are skipped; of several shown ones, the first in Qt's
    // top-level order wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TDialog*>(w))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

QFileDialog* OpenFileDialog() { return OpenDialog<QFileDialog>(); }
QFontDialog* OpenFontDialog() { return OpenDialog<QFontDialog>(); }
}

namespace UiDriver
{
// A full press and release sent to the focus target. Return and Escape carry their control
// characters as text, so widgets that react to the text see them. FALSE when nothing has focus or
// the key has no mapping.
BOOL PressKey(UINT virtualKey, UINT modifiers)
{
    QWidget* target = FocusTarget();
    const int key = QtKeyFromVirtual(virtualKey);
    if (!target || key == 0)
        return FALSE;
    QString text;
    if (virtualKey == VK_RETURN)
        text = QStringLiteral("\r");
    else if (virtualKey == VK_ESCAPE)
        text = QString(QChar(27));
    SendKey(target, key, Modifiers(modifiers), text);
    return TRUE;
}

BOOL KeyDown(UINT virtualKey, UINT modifiers, bool repeat)
{
    QWidget* target = FocusTarget();
    const int key = QtKeyFromVirtual(virtualKey);
    if (!target || key == 0)
        return FALSE;
    // A press only, with no text and no release, so a held key can be modelled; `repeat` marks it
    // as an auto-repeat press. Pair it with KeyUp.
    QKeyEvent press(QEvent::KeyPress, key, Modifiers(modifiers), QString(), repeat);
    QApplication::sendEvent(target, &press);
    return TRUE;
}

BOOL KeyUp(UINT virtualKey, UINT modifiers)
{
    QWidget* target = FocusTarget();
    const int key = QtKeyFromVirtual(virtualKey);
    if (!target || key == 0)
        return FALSE;
    QKeyEvent release(QEvent::KeyRelease, key, Modifiers(modifiers), QString(), false);
    QApplication::sendEvent(target, &release);
    return TRUE;
}

namespace
{
// Shared by MouseDown and MouseUp. The client point plus ClientOrigin is a point in the window
// widget. The deepest child under it receives the event in its own coordinates, as a real press
// would.
BOOL SendButton(CWnd& window, POINT client, bool right, UINT heldButtons, bool down)
{
    QWidget* widget = window.GetImpl() ? window.GetImpl()->widget.data() : nullptr;
    if (!widget)
        return FALSE;
    const QPoint local = QPoint(client.x, client.y) + window.GetImpl()->ClientOrigin();
    QWidget* target = widget->childAt(local);
    if (!target)
        target = widget;
    const QPoint targetLocal = target->mapFrom(widget, local);
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    Qt::MouseButtons held;
    if (heldButtons & MK_LBUTTON)
        held |= Qt::LeftButton;
    if (heldButtons & MK_RBUTTON)
        held |= Qt::RightButton;
    // Qt counts the pressed button among the held ones. On a release the held set is exactly the
    // caller's bits, so MouseUp(left, 0) reports no button left down.
    if (down)
        held |= button;
    Qt::KeyboardModifiers modifiers;
    if (heldButtons & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (heldButtons & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    // The pointer is moved too, so code that reads QCursor::pos sees the same point as the event.
    QCursor::setPos(target->mapToGlobal(targetLocal));
    QMouseEvent event(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, QPointF(targetLocal),
                      QPointF(target->mapToGlobal(targetLocal)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
    return TRUE;
}
}

BOOL MouseDown(CWnd& window, POINT client, bool right, UINT heldButtons)
{
    return SendButton(window, client, right, heldButtons, true);
}

BOOL MouseUp(CWnd& window, POINT client, bool right, UINT heldButtons)
{
    return SendButton(window, client, right, heldButtons, false);
}

// Unlike a press, a move goes to the window widget itself, not to the child under the point. Its
// modifiers are the application's current ones, not those in heldButtons.
BOOL MouseMove(CWnd& window, POINT client, UINT heldButtons)
{
    QWidget* widget = window.GetImpl() ? window.GetImpl()->widget.data() : nullptr;
    if (!widget)
        return FALSE;
    Qt::MouseButtons held;
    if (heldButtons & MK_LBUTTON)
        held |= Qt::LeftButton;
    if (heldButtons & MK_RBUTTON)
        held |= Qt::RightButton;
    const QPoint local = QPoint(client.x, client.y) + window.GetImpl()->ClientOrigin();
    QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::NoButton, held,
                      QApplication::keyboardModifiers());
    QApplication::sendEvent(widget, &event);
    return TRUE;
}

BOOL DragSliderTo(CWnd& slider, int position)
{
    auto* control = qobject_cast<QSlider*>(slider.GetImpl()->content.data());
    if (!control)
        return FALSE;
    // With the slider marked down, the position change reads as a user drag: the slider emits
    // sliderMoved and keeps the drag open until ReleaseSlider ends it.
    control->setSliderDown(true);
    control->setSliderPosition(position);
    return TRUE;
}

BOOL ReleaseSlider(CWnd& slider)
{
    auto* control = qobject_cast<QSlider*>(slider.GetImpl()->content.data());
    // FALSE when no drag is under way, so a release without a drag is reported.
    if (!control || !control->isSliderDown())
        return FALSE;
    control->setSliderDown(false);
    return TRUE;
}

// The bytes are decoded with PlatformDetail::TextFromBytes and sent one character at a time. The
// focus target is looked up again for each character, since a key can move focus.
BOOL TypeText(const std::string& text)
{
    for (const QChar ch : PlatformDetail::TextFromBytes(text))
    {
        QWidget* target = FocusTarget();
        if (!target)
            return FALSE;
        // Letters use the upper-case key code with Shift for capitals: 'a' gives Key_A with no
        // modifier, 'A' gives Key_A with Shift. Any other character uses its own code as the key,
        // and the text is always the character itself.
        const int key = ch.isLetter() ? ch.toUpper().unicode() : ch.unicode();
        SendKey(target, key, ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(ch));
    }
    return TRUE;
}

// A press and a release on the deepest child under the point. The release is dropped when the
// press has destroyed that child.
BOOL Click(CWnd& window, POINT client, bool right)
{
    QWidget* widget = window.GetImpl()->widget;
    if (!widget)
        return FALSE;
    const QPoint local = QPoint(client.x, client.y) + window.GetImpl()->ClientOrigin();
    QWidget* target = widget->childAt(local);
    if (!target)
        target = widget;
    SendClick(target, target->mapFrom(widget, local), right ? Qt::RightButton : Qt::LeftButton);
    return TRUE;
}

BOOL DoubleClick(CWnd& window, POINT client)
{
    QWidget* widget = window.GetImpl()->widget;
    if (!widget)
        return FALSE;
    const QPoint local = QPoint(client.x, client.y) + window.GetImpl()->ClientOrigin();
    QWidget* target = widget->childAt(local);
    if (!target)
        target = widget;
    // Always the left button with no modifiers; the point is in the child's own coordinates.
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, local));
    return TRUE;
}

BOOL ClickFrame(CWnd& window, bool right)
{
    QWidget* widget = window.GetImpl()->widget;
    if (!widget)
        return FALSE;
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
    {
        // A child frame's title bar is drawn by the program: it gets the press, then with the
        // right button the context menu the window system asks for, then the release.
        QPointer<QMdiSubWindow> guard(sub);
        // The title strip lies in the sub-window above the client widget, so the point is centred
        // across the strip and halfway down it. For example, a widget whose top is at 24 gives y
        // 12; a widget at the very top gives 0.
        const QPoint local(sub->width() / 2, std::max(widget->geometry().top() / 2, 0));
        const QPoint global = sub->mapToGlobal(local);
        QCursor::setPos(global);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), button, button, Qt::NoModifier);
        QApplication::sendEvent(sub, &press);
        // Each later step first checks that the press or the context menu has not destroyed the
        // sub-window.
        if (guard && right)
        {
            QContextMenuEvent request(QContextMenuEvent::Mouse, local, global);
            QApplication::sendEvent(sub, &request);
        }
        if (guard)
        {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), button, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(sub, &release);
        }
        return TRUE;
    }
    // A top-level window's frame belongs to the window system; a press at (-2, -2), just outside
    // the client area, is sent as a non-client press, with no release.
    QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, QPointF(-2, -2), widget->mapToGlobal(QPointF(-2, -2)),
                      button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    return TRUE;
}

BOOL OpenSystemMenu(CWnd& child)
{
    QWidget* widget = child.GetImpl()->widget;
    auto* sub = widget ? qobject_cast<QMdiSubWindow*>(widget->parentWidget()) : nullptr;
    if (!sub || !sub->systemMenu())
        return FALSE;
    // The menu opens asynchronously; processing events lets it show before the check. The result
    // is TRUE only when the open popup is this sub-window's own system menu.
    sub->showSystemMenu();
    QCoreApplication::processEvents();
    return OpenMenu() == sub->systemMenu() ? TRUE : FALSE;
}

BOOL ClickComboDropDown(CWnd& combo, int index)
{
    auto* box = qobject_cast<QComboBox*>(combo.GetImpl()->content.data());
    // Refuses a disabled box and any index outside 0..count-1.
    if (!box || !box->isEnabled() || index < 0 || index >= box->count())
        return FALSE;
    box->showPopup();
    QAbstractItemView* view = box->view();
    // The entry is scrolled into view first, so its rectangle lies in the viewport and its centre
    // can be clicked.
    view->scrollTo(view->model()->index(index, 0));
    const QRect entry = view->visualRect(view->model()->index(index, 0));
    SendClick(view->viewport(), entry.center(), Qt::LeftButton);
    // The list ignores a release that comes too soon after it opened; Enter on the entry
    // chooses it then.
    if (view->isVisible())
    {
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }
    return TRUE;
}

void DeactivateApplication()
{
    // The active window is told first and then loses its active state, the order in which the
    // window system reports it.
    if (QWidget* active = QApplication::activeWindow())
    {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(active, &deactivate);
        QApplication::setActiveWindow(nullptr);
    }
    // The window system also tells the application as a whole, which some widgets act on (an MDI
    // area lets its active child go).
    QEvent application(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &application);
}

void ActivateApplication(CWnd& window)
{
    QWidget* widget = window.GetImpl() ? window.GetImpl()->widget.data() : nullptr;
    if (!widget)
        return;
    // The reverse of deactivation: the application is told first, then the window's top-level
    // widget is made active.
    QEvent application(QEvent::ApplicationActivate);
    QApplication::sendEvent(qApp, &application);
    QApplication::setActiveWindow(widget->window());
}

namespace
{
// The entry at `position` of the menu made active, or null when there is none to choose.
QAction* ActivateEntry(QMenu* menu, int position)
{
    const QList<QAction*> actions = menu->actions();
    // Separators and out-of-range positions cannot be chosen and give null. Disabled entries are
    // still made active.
    if (position < 0 || position >= actions.size() || actions[position]->isSeparator())
        return nullptr;
    menu->setActiveAction(actions[position]);
    return actions[position];
}

// Opens the sub-menu of the active entry with the keyboard; the sub-menu, or null.
QMenu* OpenActiveSubMenu(QMenu* menu, QAction* action)
{
    if (!action->menu() || !action->isEnabled())
        return nullptr;
    // The Right key on the active entry opens its sub-menu, as keyboard navigation in a QMenu
    // does. If the open popup is still the same menu afterwards, nothing opened.
    SendKey(menu, Qt::Key_Right, Qt::NoModifier, QString());
    QMenu* sub = OpenMenu();
    return sub && sub != menu ? sub : nullptr;
}
}

namespace
{
// The open popup menu, and the sub-menus of its first `depth` positions opened in turn: the
// menu that shows the entries of the next position; null when an entry is missing.
QMenu* OpenSubMenusTo(const std::vector<int>& positions, size_t depth)
{
    // Example with positions {2, 0, 3} and depth 2: entry 2 of the open menu is activated and its
    // sub-menu opened, then entry 0 there is activated and its sub-menu opened. That menu, which
    // holds position 3, is returned.
    QMenu* menu = OpenMenu();
    for (size_t level = 0; menu && level < depth; ++level)
    {
        QAction* action = ActivateEntry(menu, positions[level]);
        menu = action ? OpenActiveSubMenu(menu, action) : nullptr;
    }
    return menu;
}
}

BOOL ChoosePopupMenuItem(const std::vector<int>& positions)
{
    // The walk stops one level short, at the menu that holds the last position; that entry is made
    // active and Return chooses it. FALSE for an empty path or a missing entry on the way.
    QMenu* menu = positions.empty() ? nullptr : OpenSubMenusTo(positions, positions.size() - 1);
    if (!menu || !ActivateEntry(menu, positions.back()))
        return FALSE;
    SendKey(menu, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    return TRUE;
}

BOOL OpenPopupSubMenus(const std::vector<int>& positions)
{
    // Unlike choosing, every position is opened, the last one included.
    return !positions.empty() && OpenSubMenusTo(positions, positions.size()) ? TRUE : FALSE;
}

BOOL HoverPopupMenuItem(const std::vector<int>& positions)
{
    QMenu* menu = positions.empty() ? nullptr : OpenSubMenusTo(positions, positions.size() - 1);
    QAction* action = menu ? ActivateEntry(menu, positions.back()) : nullptr;
    if (!action)
        return FALSE;
    // As the pointer moving onto the entry does.
    action->hover();
    return TRUE;
}

// Closes the topmost popup until none is left and returns how many were closed. It stops after 65
// closes, so a popup that refuses to close cannot keep the loop going.
int ClosePopupMenus()
{
    int closed = 0;
    while (QWidget* popup = QApplication::activePopupWidget())
    {
        popup->close();
        ++closed;
        if (closed > 64)
            break;
    }
    return closed;
}

std::vector<std::string> DescribePopupMenu(const std::vector<int>& subMenuPath)
{
    std::vector<std::string> lines;
    QMenu* menu = OpenMenu();
    // The top menu is the one no other open menu caused; walk down from it.
    while (menu)
    {
        // A visible menu with an entry whose sub-menu is the current one is that menu's parent.
        // Climbing until no parent is found reaches the menu opened first.
        QMenu* parent = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w))
                if (m->isVisible() && m != menu)
                    for (QAction* a : m->actions())
                        if (a->menu() == menu)
                            parent = m;
        if (!parent)
            break;
        menu = parent;
    }
    for (int position : subMenuPath)
    {
        // A path through a missing position or an entry with no sub-menu gives an empty list.
        if (!menu || position < 0 || position >= menu->actions().size())
            return lines;
        menu = menu->actions()[position]->menu();
    }
    if (!menu)
        return lines;
    // One line per entry: "-" for a separator; otherwise '*' if checked, then '~' if disabled, the
    // text as bytes, and '>' if it has a sub-menu. A checked "Wrap" gives "*Wrap", and a disabled
    // "Recent" with a sub-menu gives "~Recent>".
    for (QAction* action : menu->actions())
    {
        if (action->isSeparator())
        {
            lines.push_back("-");
            continue;
        }
        std::string line;
        if (action->isChecked())
            line += '*';
        if (!action->isEnabled())
            line += '~';
        line += PlatformDetail::TextToBytes(action->text());
        if (action->menu())
            line += '>';
        lines.push_back(line);
    }
    return lines;
}

std::string GetFileDialogCaption()
{
    QFileDialog* dialog = OpenFileDialog();
    // Empty when no file dialog is shown.
    return dialog ? PlatformDetail::TextToBytes(dialog->windowTitle()) : std::string();
}

BOOL EnterFileDialogFolder(const std::string& folder)
{
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog)
        return FALSE;
    // The folder's bytes are decoded as local 8-bit text.
    dialog->setDirectory(QString::fromLocal8Bit(folder.c_str()));
    // setDirectory does not count as the user entering it; the dialog's own navigation does.
    emit dialog->directoryEntered(dialog->directory().absolutePath());
    return TRUE;
}

BOOL SelectFileDialogFilter(int index)
{
    QFileDialog* dialog = OpenFileDialog();
    // The index counts into the dialog's name filters in the order they were set.
    if (!dialog || index < 0 || index >= dialog->nameFilters().size())
        return FALSE;
    dialog->selectNameFilter(dialog->nameFilters()[index]);
    return TRUE;
}

BOOL FinishFileDialog(const std::string& fileName, bool accept)
{
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog)
        return FALSE;
    if (!accept)
    {
        // Cancelling needs no file name; the dialog closes as with its Cancel button.
        dialog->reject();
        return TRUE;
    }
    // The name is put in the dialog as if typed, before accept runs its checks.
    dialog->selectFile(QString::fromLocal8Bit(fileName.c_str()));
    // The dialog's own accept checks the name as the Open/Save button does.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    return TRUE;
}

namespace
{
QMenuBar* MenuBarOf(CWnd& window)
{
    // The bar is searched among the widget's direct children only. Skipping a bar marked with
    // kDisposedProperty means the returned bar is the one in use.
    QWidget* widget = window.GetImpl()->widget;
    if (!widget)
        return nullptr;
    // A bar destroyed from its own handler stays a child until the main loop deletes it.
    for (QMenuBar* bar : widget->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!bar->property(PlatformDetail::kDisposedProperty).toBool())
            return bar;
    return nullptr;
}
}

BOOL OpenMenuBarMenu(CWnd& window, int index)
{
    QMenuBar* bar = MenuBarOf(window);
    if (!bar || bar->isHidden() || index < 0 || index >= bar->actions().size())
        return FALSE;
    // Making a bar entry active opens its menu; processing events lets the popup show. The result
    // is TRUE only when a popup menu is up afterwards.
    bar->setActiveAction(bar->actions().at(index));
    QCoreApplication::processEvents();
    return OpenMenu() != nullptr ? TRUE : FALSE;
}

std::vector<std::string> DescribeMenuBar(CWnd& window)
{
    std::vector<std::string> titles;
    if (QMenuBar* bar = MenuBarOf(window))
        for (QAction* action : bar->actions())
            titles.push_back(PlatformDetail::TextToBytes(action->text()));
    return titles;
}

BOOL SaveWindowPicture(CWnd& window, const std::string& path)
{
    QWidget* widget = window.GetImpl()->widget;
    if (!widget)
        return FALSE;
    // The widget renders itself, so windows lying over it do not appear. The file is PNG whatever
    // its name.
    return widget->grab().save(QString::fromLocal8Bit(path.c_str()), "PNG") ? TRUE : FALSE;
}

BOOL SavePopupMenuPicture(const std::string& path)
{
    QMenu* menu = OpenMenu();
    if (!menu)
        return FALSE;
    return menu->grab().save(QString::fromLocal8Bit(path.c_str()), "PNG") ? TRUE : FALSE;
}

BOOL SaveScreenPicture(const std::string& path, const RECT& area)
{
    // RECT right and bottom are exclusive: {10, 20, 110, 70} is a 100 by 50 area at (10, 20). An
    // empty area gives FALSE.
    const QRect region(area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (region.isEmpty())
        return FALSE;
    QImage image(region.size(), QImage::Format_ARGB32_Premultiplied);
    // Where no window lies, the picture keeps this fixed background colour.
    image.fill(QColor(90, 110, 130));
    QPainter painter(&image);
    // Every visible top-level window; the active one and popups last, so they lie on top.
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup && w != QApplication::activeWindow())
            windows << w;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible() && active->windowType() != Qt::Popup)
        windows << active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Popup)
            windows << w;
    // Each window's own rendering is drawn at its screen position relative to the area; whatever
    // falls outside the area is clipped.
    for (QWidget* w : windows)
        painter.drawPixmap(w->geometry().topLeft() - region.topLeft(), w->grab());
    painter.end();
    return image.save(QString::fromLocal8Bit(path.c_str()), "PNG") ? TRUE : FALSE;
}

BOOL SaveWindowWithMenusPicture(CWnd& window, const std::string& path)
{
    QWidget* widget = window.GetImpl()->widget;
    if (!widget)
        return FALSE;
    QWidget* top = widget->window();
    QList<QWidget*> menus;
    // The picture grows to cover popups that reach past the window, so an open menu is shown
    // whole.
    QRect area = top->geometry();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Popup)
        {
            menus << w;
            area |= w->geometry();
        }
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 110, 130));
    QPainter painter(&image);
    painter.drawPixmap(top->geometry().topLeft() - area.topLeft(), top->grab());
    for (QWidget* menu : menus)
        painter.drawPixmap(menu->geometry().topLeft() - area.topLeft(), menu->grab());
    painter.end();
    return image.save(QString::fromLocal8Bit(path.c_str()), "PNG") ? TRUE : FALSE;
}
}

namespace UiDriver
{
BOOL IsFontDialogOpen()
{
    return OpenFontDialog() != nullptr;
}

std::string GetFontDialogCaption()
{
    QFontDialog* dialog = OpenFontDialog();
    return dialog ? PlatformDetail::TextToBytes(dialog->windowTitle()) : std::string();
}

BOOL FinishFontDialog(const char* face, int pixelHeight, int weight, bool italic, bool accept)
{
    QFontDialog* dialog = OpenFontDialog();
    if (!dialog)
        return FALSE;
    if (!accept)
    {
        dialog->reject();
        return TRUE;
    }
    // A null face becomes an empty family. The pixel height is at least 1 and the weight is
    // clamped to 1..1000.
    QFont font(QString::fromLocal8Bit(face ? face : ""));
    font.setPixelSize(std::max(pixelHeight, 1));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    font.setItalic(italic);
    dialog->setCurrentFont(font);
    // The dialog matches the face against the installed ones; keep what the caller asked for.
    QFont selected = dialog->currentFont();
    selected.setFamily(font.family());
    selected.setPixelSize(font.pixelSize());
    selected.setWeight(font.weight());
    selected.setItalic(italic);
    // After the dialog has matched the face, the caller's family, size, weight and italic are set
    // again, so accept reports exactly what was asked for.
    dialog->setCurrentFont(selected);
    dialog->accept();
    return TRUE;
}
}

BOOL UiDriver::DropFiles(CWnd& window, const std::vector<std::string>& paths)
{
    QWidget* widget = window.GetImpl() ? window.GetImpl()->widget.data() : nullptr;
    // FALSE when the widget does not accept drops.
    if (!widget || !widget->acceptDrops())
        return FALSE;
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
    data.setUrls(urls);
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // As in a real drag, the drop is sent only when the widget accepted the enter event. The
    // result is whether the drop itself was accepted.
    if (!enter.isAccepted())
        return FALSE;
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted() ? TRUE : FALSE;
}

UiDriver::CWindowManagerHints UiDriver::DescribeWindowManagerHints(CWnd& window)
{
    CWindowManagerHints hints;
    QWidget* widget = window.GetImpl() ? window.GetImpl()->widget.data() : nullptr;
    // A widget that is not a window gets the default hints.
    if (!widget || !widget->isWindow())
        return hints;
    hints.minimizeButton = widget->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
    hints.maximizeButton = widget->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
    // A window counts as sizable unless its minimum and maximum sizes are equal.
    hints.sizable = widget->minimumSize() != widget->maximumSize();
    hints.titleBar = !widget->windowFlags().testFlag(Qt::FramelessWindowHint);
    const QWindow* native = widget->windowHandle();
    const QWindow* transient = native ? native->transientParent() : nullptr;
    // keptWith is the top-level CWnd whose native window is this window's transient parent; if
    // several match, the last one is kept.
    for (CWnd* top : CWnd::GetTopLevelWindows())
        if (transient && top->GetImpl()->widget && top->GetImpl()->widget->windowHandle() == transient)
            hints.keptWith = top;
    return hints;
}

BOOL UiDriver::ChangeStateAsWindowManager(CWnd& window, int command)
{
    QWidget* widget = window.GetImpl() ? window.GetImpl()->widget.data() : nullptr;
    if (!widget || !widget->isWindow())
        return FALSE;
    // Any command other than SW_MINIMIZE or SW_MAXIMIZE restores the normal state.
    const Qt::WindowStates state = command == SW_MINIMIZE   ? Qt::WindowMinimized
                                   : command == SW_MAXIMIZE ? Qt::WindowMaximized
                                                            : Qt::WindowNoState;
    widget->setWindowState(state);
    // The program's answer (a refusal puts the window back at the next turn of the loop).
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    return TRUE;
}
