/*
 * Exercises single controls outside any panel: each CTestControl is read from element attributes,
 * created inside the fixture's CTestParentView, and then driven through value changes, opening and
 * closing, focus, mouse capture, cursor refresh, dumping and committing. Before each test the
 * fixture builds the shared test value model. After each test it first detaches any view updater
 * from the buffer manager and then clears the model. Make chains LoadAttributes and Create and
 * returns null if either fails, so tables of cases can assert on a null result. Expected trace
 * lines are compared as the exact text a CTraceCapture collected while it lived.
 */
#include "ViewTestSupport.h"

#include "model/CVeyValue.h"
#include "tests/support/TraceCapture.h"
#include "toolkit/gt/TraceTextOut.h"
#include "toolkit/ul/TipBar.h"
#include "ui/controls/VeyTipBar.h"

#include <gtest/gtest.h>

namespace
{
// Installed as the buffer manager's view updater by the commit test; it keeps a copy of each batch
// of changed values in call order, and returning true reports the batch as handled.
struct RecordingUpdater : IVeyViewUpdater
{
    bool UpdateViews(const std::vector<CVeyValue*>& changes) override
    {
        calls.push_back(changes);
        return true;
    }
    // One entry per UpdateViews call, each holding the changed values in the order they were
    // handed over.
    std::vector<std::vector<CVeyValue*>> calls;
};

struct Views : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(BuildViewTestModel()); }
    // The updater is detached before the model is cleared, because a test's RecordingUpdater dies
    // with the test body and must not stay registered for the next test.
    void TearDown() override
    {
        CVeyBufferManager::GetInstance().SetViewUpdater(nullptr);
        ClearViewTestModel();
    }

    // A control read from the attributes and created in `parent`; null when either step fails.
    std::unique_ptr<CTestControl> Make(CVeyElementDefinition::CAttributes attributes)
    {
        // The attributes parameter is taken by value, so whatever LoadAttributes removes from it
        // never reaches the caller's list.
        auto control = std::make_unique<CTestControl>();
        if (!control->LoadAttributes(attributes) || !control->Create(&parent))
            return nullptr;
        return control;
    }

    // When no position is given, every control made here lands at 100,50, so expected rectangles
    // below are script positions shifted by that much.
    CTestParentView parent;
};
}

TEST_F(Views, AttributesGiveTheRectangleRelativeToTheParent)
{
    // Worked case: position 10,20 and size 30,40 give left 100+10=110, top 50+20=70, right
    // 110+30=140, bottom 70+40=110. A blank after the comma is accepted, and size 8192,8192 is
    // still taken, giving right 100+8192=8292.
    const struct
    {
        const char* name;
        CVeyElementDefinition::CAttributes attributes;
        CRect rect;
    } cases[] = {
        {"no position or size", {}, CRect(100, 50, 100, 50)},
        {"position and size", {{"position", "10,20"}, {"size", "30,40"}}, CRect(110, 70, 140, 110)},
        {"blank after the comma", {{"position", "10, 20"}, {"size", "30,40"}}, CRect(110, 70, 140, 110)},
        {"size only", {{"size", "5,6"}}, CRect(100, 50, 105, 56)},
        {"the largest size taken", {{"size", "8192,8192"}}, CRect(100, 50, 8292, 8242)},
    };
    // Each case makes its own control in the shared parent, so cases do not see each other's
    // rectangles.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto control = Make(c.attributes);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetRect(), c.rect);
        // Create records the parent it was given, which later invalidation and capture tests rely
        // on.
        EXPECT_EQ(control->GetParent(), &parent);
    }
}

// The failing inputs sit just beyond the accepted ones: a blank before the comma where one after
// is fine, a single number where a pair is needed, a size far past 8192, and a position near the
// 32-bit limit. Each trace line is the message, then the control type, the control name and the
// raw attribute text.
TEST_F(Views, BadAttributesFailWithTheirLines)
{
    const struct
    {
        const char* name;
        CVeyElementDefinition::CAttributes attributes;
        const char* trace;
    } cases[] = {
        {"blank before the comma", {{"name", "cutoff"}, {"position", "10 ,20"}},
         "Position is invalid for view. : testControl : cutoff : 10 ,20\n"},
        {"size not a pair", {{"name", "cutoff"}, {"size", "30"}},
         "Size is invalid for view. : testControl : cutoff : 30\n"},
        // Past any screen: a panel this size would ask gigabytes for its window's picture.
        {"size wider than any screen", {{"name", "cutoff"}, {"size", "68400,40960"}},
         "Size is invalid for view. : testControl : cutoff : 68400,40960\n"},
        {"position far off any screen", {{"name", "cutoff"}, {"position", "10,-2147483000"}},
         "Position is invalid for view. : testControl : cutoff : 10,-2147483000\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so each case's trace is compared on its own.
        CTraceCapture trace;
        CTestControl control;
        // A copy, because LoadAttributes takes the list by reference and removes what it reads.
        CVeyElementDefinition::CAttributes attributes = c.attributes;
        EXPECT_FALSE(control.LoadAttributes(attributes));
        EXPECT_EQ(trace.Text(), c.trace);
    }
}

TEST_F(Views, AttributeReadingTakesOnlyWhatItKnows)
{
    CTestControl control;
    // The &amp; entity in the name is decoded, so the name reads a&b. The two valueRef entries
    // become references 0 and 1 in script order.
    auto attributes = TestAttributes({{"name", "a&amp;b"},
                                      {"valueRef", "fm.pat.common.level"},
                                      {"bitmapRef", "knob"},
                                      {"valueRef", "fm.pat.common.page"}});
    ASSERT_TRUE(control.LoadAttributes(attributes));
    EXPECT_EQ(control.GetName(), "a&b");
    ASSERT_EQ(control.GetValueRefCount(), 2);
    EXPECT_EQ(control.GetValueRef(0).GetName(), "fm.pat.common.level");
    EXPECT_EQ(control.GetValueRef(1).GetName(), "fm.pat.common.page");
    // Index -1 gives the first reference here, not an empty one.
    EXPECT_EQ(control.GetValueRef(-1).GetName(), "fm.pat.common.level");
    // Every attribute the control read is removed from the list; only bitmapRef, which it does not
    // know, is left for the caller.
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].first, "bitmapRef");
    // A reference the control never read is empty, not past the end of the list.
    EXPECT_EQ(control.GetValue(5), nullptr);
    EXPECT_TRUE(control.GetValueRef(5).GetName().empty());
}

TEST_F(Views, AnUnknownValueFailsCreation)
{
    CTraceCapture trace;
    EXPECT_EQ(Make({{"name", "cutoff"}, {"valueRef", "fm.pat.nothing"}}), nullptr);
    // The failure reports three lines, from the innermost step outwards: resolving the name,
    // associating the view with its values, then creating the control.
    EXPECT_EQ(trace.Text(), "Unable to convert value reference name fm.pat.nothing to value.\n"
                            "Unable to associate view. : testControl : cutoff\n"
                            "Unable to create control cutoff.\n");
}

TEST_F(Views, ChangedValuesUpdateAndInvalidateTheControl)
{
    auto control = Make({{"name", "c"}, {"position", "1,2"}, {"size", "3,4"}, {"valueRef", "fm.pat.common.level"}});
    ASSERT_NE(control, nullptr);
    CVeyValue* level = FindTestValue("fm.pat.common.level");
    CVeyValue* page = FindTestValue("fm.pat.common.page");
    // Because the parent is open, the first call opens the control even with no changed values,
    // and reports true.
    EXPECT_TRUE(control->OnValuesChanged({})) << "opens with its parent";
    // Cleared so that only invalidations caused by the calls below are counted.
    parent.invalidated.clear();

    // The control does not refer to page, so it reports no change, does not update and invalidates
    // nothing.
    EXPECT_FALSE(control->OnValuesChanged({page}));
    EXPECT_EQ(control->updates, 0);
    EXPECT_TRUE(parent.invalidated.empty());

    // Any batch that holds a referenced value is enough. The invalidated rectangle is position 1,2
    // with size 3,4, shifted by 100,50: 101,52 to 104,56.
    EXPECT_TRUE(control->OnValuesChanged({page, level}));
    EXPECT_EQ(control->updates, 1);
    ASSERT_EQ(parent.invalidated.size(), 1u);
    EXPECT_EQ(parent.invalidated[0], CRect(101, 52, 104, 56));
}

TEST_F(Views, AChangedIndexResolvesTheReferenceAgain)
{
    // The reference embeds another value's name in brackets, so idx chooses which tone's cutoff
    // the control shows. At first idx is 0, which gives tone[0].
    auto control = Make({{"name", "c"}, {"valueRef", "fm.pat.tone[fm.pat.common.idx].cutoff"}});
    ASSERT_NE(control, nullptr);
    CVeyValue* idx = FindTestValue("fm.pat.common.idx");
    EXPECT_EQ(control->GetValue(0), FindTestValue("fm.pat.tone[0].cutoff"));

    // The newly named value did not change itself; the index did.
    idx->SetNumber(2);
    // Reported as a change, and counted as one update, because idx is part of the reference even
    // though neither cutoff value changed.
    EXPECT_TRUE(control->OnValuesChanged({idx}));
    EXPECT_EQ(control->GetValue(0), FindTestValue("fm.pat.tone[2].cutoff"));
    EXPECT_EQ(control->updates, 1);

    // An index that names no tone keeps the control on the value it had.
    CTraceCapture trace;
    // Index 5 names no tone, so resolution fails and is traced. The call still returns true, and
    // the control keeps tone[2].
    idx->SetNumber(5);
    EXPECT_TRUE(control->OnValuesChanged({idx}));
    EXPECT_EQ(control->GetValue(0), FindTestValue("fm.pat.tone[2].cutoff"));
    EXPECT_EQ(trace.Text(), "Unable to convert value reference name fm.pat.tone[fm.pat.common.idx].cutoff to value.\n");

    // ... and follows the index again once it names one.
    idx->SetNumber(3);
    // Once idx names a tone again (3), the reference resolves afresh.
    EXPECT_TRUE(control->OnValuesChanged({idx}));
    EXPECT_EQ(control->GetValue(0), FindTestValue("fm.pat.tone[3].cutoff"));
}

TEST_F(Views, AControlOpensAndClosesWithItsParent)
{
    auto control = Make({{"name", "c"}});
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->IsOpen());
    EXPECT_TRUE(control->OnValuesChanged({}));
    EXPECT_TRUE(control->IsOpen());
    // Nothing changed and the control is already open, so the call reports false.
    EXPECT_FALSE(control->OnValuesChanged({}));
    parent.SetOpenFlag(false);
    // Refresh compares the control with its parent, which is now closed. It reports true and
    // closes the control.
    EXPECT_TRUE(control->Refresh());
    EXPECT_FALSE(control->IsOpen());
    // One update is recorded in all across opening, the unchanged call and closing.
    EXPECT_EQ(control->updates, 1);
}

TEST_F(Views, FocusMovesBetweenViewsAndTheTipBarFollows)
{
    auto a = Make({{"name", "a"}});
    auto b = Make({{"name", "b"}});
    CVeyViewPointers& pointers = CVeyViewPointers::GetInstance();

    a->SetFocus(true);
    EXPECT_TRUE(a->HasFocus());
    // Focusing a view also makes it the tip bar view.
    EXPECT_EQ(pointers.tipBar, a.get());
    // The recording tip bar is shown by hand so that its hiding can be seen when a's focus moves
    // to b.
    VeyGetRecordingTipBar().Show(true);
    b->SetFocus(true);
    EXPECT_FALSE(a->HasFocus());
    EXPECT_TRUE(b->HasFocus());
    EXPECT_EQ(pointers.tipBar, b.get());
    EXPECT_FALSE(VeyGetRecordingTipBar().IsShown()) << "a's tip bar went with a's focus";

    VeyGetRecordingTipBar().Show(true);
    // a no longer holds the focus, so releasing it leaves b focused and the tip bar shown.
    a->SetFocus(false);
    EXPECT_TRUE(b->HasFocus());
    EXPECT_TRUE(VeyGetRecordingTipBar().IsShown()) << "a had no focus to give up";
    // Releasing the last focus clears both pointers and hides the tip bar.
    b->SetFocus(false);
    EXPECT_EQ(pointers.focused, nullptr);
    EXPECT_EQ(pointers.tipBar, nullptr);
    EXPECT_FALSE(VeyGetRecordingTipBar().IsShown());

    // A destroyed view leaves no pointer behind.
    a->SetFocus(true);
    a->SetCapture(true);
    a.reset();
    EXPECT_EQ(pointers.focused, nullptr);
    EXPECT_EQ(pointers.capturing, nullptr);
    EXPECT_EQ(pointers.tipBar, nullptr);
}

TEST_F(Views, CaptureTravelsUpAndTheCursorStaysWhileCapturing)
{
    auto control = Make({{"name", "c"}, {"position", "10,10"}, {"size", "20,20"}});
    ASSERT_NE(control, nullptr);
    // Capture also reaches the parent, and the view-pointer singleton names the control as the
    // capturing view.
    control->SetCapture(true);
    EXPECT_TRUE(parent.IsCapturing());
    EXPECT_TRUE(control->IsCapturing());
    EXPECT_EQ(CVeyViewPointers::GetInstance().capturing, control.get());

    // Screen points: the parent's client origin is kScreenOffset. The control spans 110,60 to
    // 130,80, so offset+5,5 lies outside it and offset+115,65 lies inside it.
    const CPoint outside(CTestParentView::kScreenOffset.x + 5, CTestParentView::kScreenOffset.y + 5);
    const CPoint inside(CTestParentView::kScreenOffset.x + 115, CTestParentView::kScreenOffset.y + 65);
    control->Change(UL::CURSOR_CROSS);
    // A point outside the control normally drops the cursor handle, but while the control
    // captures, the handle is kept.
    control->OnRefresh(outside);
    EXPECT_NE(control->GetHandle(), -1) << "kept while capturing";

    control->SetCapture(false);
    EXPECT_EQ(CVeyViewPointers::GetInstance().capturing, nullptr);
    control->OnRefresh(inside);
    EXPECT_NE(control->GetHandle(), -1);
    // Without capture, a point outside releases the cursor handle, which then reads -1.
    control->OnRefresh(outside);
    EXPECT_EQ(control->GetHandle(), -1);
}

TEST_F(Views, DumpWritesNamePositionAndSizeIndented)
{
    // The root is named main and placed at 0,0, so the full name is main.cutoff and the dumped
    // position equals the script position.
    CTestParentView root;
    root.SetName("main");
    root.SetRect(CRect(0, 0, 640, 400));
    auto control = std::make_unique<CTestControl>();
    auto attributes = TestAttributes({{"name", "cutoff"}, {"position", "10,20"}, {"size", "30,40"}});
    ASSERT_TRUE(control->LoadAttributes(attributes));
    ASSERT_TRUE(control->Create(&root));
    CTraceCapture trace;
    GetTraceTextOut().Printf("[\n");
    control->DumpAttributes(GetTraceTextOut());
    control->DumpNames(GetTraceTextOut());
    GetTraceTextOut().Printf("]\n");
    // DumpAttributes writes the full name, then each attribute followed by a comma and a blank.
    // DumpNames writes only the full name. Both indent by four blanks.
    EXPECT_EQ(trace.Text(), "[\n"
                            "    main.cutoff, position=10 20, size=30 40, \n"
                            "    main.cutoff\n"
                            "]\n");
}

TEST_F(Views, CommittingAnIndexSetsSendsAndRedraws)
{
    RecordingUpdater updater;
    CVeyBufferManager::GetInstance().SetViewUpdater(&updater);
    auto control = Make({{"name", "c"}, {"valueRef", "fm.pat.common.page"}});
    ASSERT_NE(control, nullptr);
    CVeyValue* page = FindTestValue("fm.pat.common.page");
    // The control reports 4 steps for page, so index 3 below lies within them.
    EXPECT_EQ(control->GetValueCount(), 4);

    // Setting the index the value already holds commits nothing, so the updater is never called.
    control->SetValue(page->GetIndex());
    EXPECT_TRUE(updater.calls.empty()) << "the same index commits nothing";

    // A new index sets the number, sends exactly one batch holding only page, and leaves the
    // buffer manager's change list empty afterwards.
    control->SetValue(3);
    EXPECT_EQ(page->GetNumber(), 3);
    ASSERT_EQ(updater.calls.size(), 1u);
    EXPECT_EQ(updater.calls[0], std::vector<CVeyValue*>{page});
    EXPECT_TRUE(CVeyBufferManager::GetInstance().GetChangeList().empty());
}

TEST(VeyTipBar, TheToolkitTipBarReceivesWhatTheViewsSay)
{
    // The views' tip bar is routed to the toolkit's tip bar, so text and visibility set through
    // VeyGetTipBar show up on UL::GetTipBar.
    VeyUseToolkitTipBar();
    VeyGetTipBar().SetText("Cutoff 64");
    VeyGetTipBar().Show(true);
    UL::ITipBar* window = UL::GetTipBar();
    EXPECT_TRUE(window->IsShown());
    // The cast to UL::ATipBar gives access to the lines the toolkit window was given.
    ASSERT_EQ(static_cast<UL::ATipBar*>(window)->GetLines(), std::vector<std::string>{"Cutoff 64"});
    VeyGetTipBar().Show(false);
    EXPECT_FALSE(window->IsShown());
    // Resetting to null keeps later tests off the toolkit tip bar.
    VeySetTipBar(nullptr);
}
