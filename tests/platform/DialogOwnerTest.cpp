// A dialog and the window that owns it: where it shows, what keeps it above, and what becomes of
// it when the owner goes first.
#include "platform/Dialog.h"
#include "platform/Shell.h"
#include "platform/Wnd.h"
#include "platform/Wnd_p.h"
#include "tests/support/PostedActions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace
{
constexpr UINT kTemplate = 9300;

// Counts the times a window is brought to the top.
struct CRaiseCounter : QObject
{
    int raised = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ZOrderChange)
            ++raised;
        return false;
    }
};

class DialogOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDialogTemplate confirm;
        confirm.caption = "Confirm";
        confirm.width = 120;
        confirm.height = 60;
        RegisterDialogTemplate(kTemplate, confirm);
        ASSERT_TRUE(frame.CreateEx(0, "frame", WS_CAPTION | WS_VISIBLE, RECT{200, 150, 600, 450}, nullptr));
        // A view deep in the frame, as a list view asks for a confirmation.
        ASSERT_TRUE(view.CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60}, &frame));
    }

    CWnd frame;
    CWnd view;
};
}

// Owned by a view, the dialog is the owner's dialog: the window manager keeps it above the frame
// (it is a dialog transient for it), and it centres over the frame in screen coordinates, not over
// the view's own rectangle read as if it were on the screen.
TEST_F(DialogOwner, ADialogOwnedByAViewStaysAboveAndCentresOverItsFrame)
{
    CDialog dialog(kTemplate, &view);
    CPostedActions actions;
    QRect shown;
    Qt::WindowType type = Qt::Widget;
    actions.Post([&] {
        QWidget* widget = dialog.GetImpl()->widget;
        shown = widget->frameGeometry();
        type = widget->windowType();
        dialog.EndDialog(IDOK);
    });
    actions.PostEndEverything();
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(Qt::Dialog, type);
    const QPoint frameCentre = frame.GetImpl()->widget->frameGeometry().center();
    // Within the frame's own border, which is not known before the window is shown.
    EXPECT_LE((shown.center() - frameCentre).manhattanLength(), 8) << "dialog " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << ", frame centre " << frameCentre.x() << "," << frameCentre.y();
}

// The frame closing under an open confirmation (the program told to end) takes the dialog's
// window with it; the confirmation then ends as cancelled instead of leaving a loop that no
// window can end.
TEST_F(DialogOwner, AModalDialogWhoseOwnerIsDestroyedEndsAsCancelled)
{
    CDialog dialog(kTemplate, &view);
    CPostedActions actions;
    int stillRunning = -1;
    actions.Post([&] {
        frame.DestroyWindow();
        stillRunning = CModalLoop::EndAll(IDCANCEL);
    });
    actions.PostEndEverything();
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(0, stillRunning);
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
}

// A message box is its owner's child as well: the frame going under it takes the box, which ends
// with its escape answer and is freed once, not a second time when the box's call returns.
TEST_F(DialogOwner, AMessageBoxWhoseOwnerIsDestroyedEndsWithItsEscapeAnswer)
{
    CPostedActions actions;
    QPointer<QWidget> box;
    actions.Post([&] {
        box = QApplication::activeModalWidget();
        frame.DestroyWindow();
        // The frame's window goes now rather than at the next turn of a loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // Should the box outlive its owner, it is answered so that the test ends.
    actions.Post([&] {
        if (box)
            box->close();
    });
    EXPECT_EQ(IDNO, MessageBox(&view, "Save changes?", "Q9", MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(box.isNull()) << "the box is gone";
}

// A click on a window a modal one has disabled brings the enabled windows back above it, as on
// Windows a disabled window never comes forward; a click on an enabled window raises nothing.
TEST_F(DialogOwner, AClickOnADisabledWindowBringsTheEnabledOnesBackOnTop)
{
    CWnd modal;
    ASSERT_TRUE(modal.CreateEx(0, "modal", WS_CAPTION | WS_VISIBLE, RECT{50, 50, 250, 150}, nullptr));
    CRaiseCounter counter;
    modal.GetImpl()->widget->installEventFilter(&counter);
    const auto press = [](CWnd& window) {
        QWidget* widget = window.GetImpl()->widget;
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    press(frame);
    EXPECT_EQ(0, counter.raised);
    frame.EnableWindow(FALSE);
    press(frame);
    EXPECT_EQ(1, counter.raised);
    frame.EnableWindow(TRUE);
}
