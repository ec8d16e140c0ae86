// A dialog and the window that owns it: where it shows, what keeps it above, and what becomes of
// it when the owner goes first.
#include "platform/Dialog.h"
#include "platform/Wnd.h"
#include "platform/Wnd_p.h"
#include "tests/support/PostedActions.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace
{
constexpr UINT kTemplate = 9300;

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
