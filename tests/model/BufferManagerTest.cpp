/*
 * Checks CVeyBufferManager, a singleton that stores value changes, marks the value's root modified
 * and keeps an ordered change list. It offers every change to IVeyBufferHandler objects before
 * storing it. The fixture rebuilds the sample tree and wires its root to a recording MIDI
 * transmitter and view updater. Flush sends one message per listed entry, UpdateViews hands the
 * list to the view updater and ClearChanges empties it. A handler that claims an offer stops the
 * store; the notices sent after a store, a read or a reception only inform.
 */
#include "model/CVeyBufferManager.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Records every offer and notification; takes the offers over when told to.
class CRecordingHandler : public IVeyBufferHandler
{
public:
    explicit CRecordingHandler(std::string* log, const char* tag, bool takeOver = false)
        : m_log(log), m_tag(tag), m_takeOver(takeOver)
    {
    }
    // Offers return m_takeOver, and true claims the change so that the manager stores nothing.
    bool OnSetValues(const CVeyValueNumbers& changes) override
    {
        Log("setValues", changes.size());
        return m_takeOver;
    }
    bool OnSetTexts(const CVeyValueTexts& changes) override
    {
        Log("setTexts", changes.size());
        return m_takeOver;
    }
    bool OnSetArrays(const CVeyValueArrays& changes) override
    {
        Log("setArrays", changes.size());
        return m_takeOver;
    }
    bool OnValuesChanged(const CVeyValueList& values) override
    {
        Log("changed", values.size());
        return true;
    }
    bool OnDataRead(const CVeyValueList& values) override
    {
        Log("read", values.size());
        return false;
    }
    bool OnValuesReceived(const CVeyValueList& values) override
    {
        Log("received", values.size());
        return false;
    }

private:
    // Entries read "tag:what(count) ", so the order of calls across several handlers compares as
    // one string.
    void Log(const char* what, size_t count) { *m_log += std::string(m_tag) + ":" + what + "(" + std::to_string(count) + ") "; }

    std::string* m_log;
    const char* m_tag;
    bool m_takeOver;
};

class BufferManagerTest : public ::testing::Test
{
protected:
    // The manager is process-wide, so each test starts and ends with ResetModel and looks its
    // pointers up again.
    void SetUp() override
    {
        ResetModel();
        ASSERT_TRUE(BuildSampleModel());
        root = static_cast<CVeyRootStruct*>(manager.FindStructOrNull("fm"));
        ASSERT_TRUE(root->SetMidiOut(&out));
        manager.SetViewUpdater(&views);
        level = manager.FindValueOrNull("fm.pat.common.level");
        pan = manager.FindValueOrNull("fm.pat.common.pan");
        name = manager.FindValueOrNull("fm.pat.common.patchName");
        common = manager.FindStructOrNull("fm.pat.common");
    }
    void TearDown() override { ResetModel(); }

    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    CRecordingTransmitter out;
    CRecordingViewUpdater views;
    CVeyRootStruct* root = nullptr;
    CVeyValue* level = nullptr;
    CVeyValue* pan = nullptr;
    CVeyValue* name = nullptr;
    CVeyStruct* common = nullptr;
};

TEST_F(BufferManagerTest, CommitSendsEveryMarkingInOrderThenRedrawsAndClears)
{
    // level is listed twice and keeps both entries.
    manager.SetValue(level, 10);
    manager.SetValue(pan, 70);
    manager.SetValue(level, 11);
    EXPECT_EQ(manager.GetChangeList(), (CVeyValueList{level, pan, level})) << "duplicates kept";
    EXPECT_TRUE(root->IsModified());

    EXPECT_TRUE(manager.Flush());
    ASSERT_EQ(out.sent.size(), 3u);
    EXPECT_EQ(out.sent[0], (CSentDt1{0x200000C, {11}})) << "each entry sends the value's current bytes";
    EXPECT_EQ(out.sent[1], (CSentDt1{0x200000D, {70}}));
    EXPECT_TRUE(manager.Flush()) << "a second flush sends everything again";
    EXPECT_EQ(out.sent.size(), 6u);

    // The whole list, duplicates included, goes to the view updater in one call. UpdateViews
    // returns false once the list is empty.
    EXPECT_TRUE(manager.UpdateViews());
    ASSERT_EQ(views.calls.size(), 1u);
    EXPECT_EQ(views.calls[0], (CVeyValueList{level, pan, level}));
    manager.ClearChanges();
    EXPECT_TRUE(manager.GetChangeList().empty());
    EXPECT_FALSE(manager.UpdateViews());
}

// A value's root is kept between changes: a move of a struct above it, and a copy of the tree,
// must show in the next change's marking.
TEST_F(BufferManagerTest, MarkingFollowsTheTreeToTheValuesRoot)
{
    // The move shifts the root's range by 0x100000 between two changes, and the second change must
    // still find and mark the root.
    manager.SetValue(level, 1);
    root->SetModified(false);
    const CVeyAddressRange range = root->GetAddressRange();
    ASSERT_TRUE(root->SetAddressRange({range.begin + 0x100000, range.end + 0x100000}));
    manager.SetValue(level, 2);
    EXPECT_TRUE(root->IsModified()) << "marked after its root moved";

    // The copy is attached on its own. Its value marks the copy's root, yet the change still lands
    // in the one shared change list.
    std::unique_ptr<CVeyStruct> copy = root->Clone();
    ASSERT_TRUE(copy->Attach(nullptr));
    CVeyValue* copied = nullptr;
    ASSERT_TRUE(copy->FindValue("fm.pat.common.level", copied));
    auto& copyRoot = static_cast<CVeyRootStruct&>(*copy);
    root->SetModified(false);
    copyRoot.SetModified(false);
    manager.SetValue(copied, 3);
    EXPECT_TRUE(copyRoot.IsModified());
    EXPECT_FALSE(root->IsModified()) << "a copy's value marks its own root";
    manager.SetValue(level, 4);
    EXPECT_TRUE(root->IsModified());
    EXPECT_EQ(manager.GetChangeList(), (CVeyValueList{level, level, copied, level}));
    manager.ClearChanges();
}

TEST_F(BufferManagerTest, SettersStoreWithoutClampingAndByIndex)
{
    // 200 is stored as 200 & 0x7F = 72 rather than clamped. SetText overwrites the start of the
    // fixed-width text, so "HELLO" over the default "INIT PATCH  " gives "HELLOPATCH  ".
    manager.SetValue(level, 200);
    EXPECT_EQ(level->GetNumber(), 200 & 0x7F);
    manager.SetText(name, "HELLO");
    EXPECT_EQ(name->GetText(), "HELLOPATCH  ");
    CVeyValue* rate = manager.FindValueOrNull("fm.pat.common.rate");
    manager.SetValueByIndex(rate, 5);
    EXPECT_EQ(rate->GetNumber(), 5);
    manager.SetArray(level, {1, 2});
    EXPECT_EQ(manager.GetChangeList(), (CVeyValueList{level, name, rate, level}));
}

TEST_F(BufferManagerTest, HandlersAreOfferedTheChangeAndCanTakeItOver)
{
    std::string log;
    // The manager owns handlers from here on; Clear deletes them, as the last test counts.
    manager.GetHandlers().Append(new CRecordingHandler(&log, "A", true));
    manager.GetHandlers().Append(new CRecordingHandler(&log, "B"));
    // A claims the change and B is still asked. Because it was claimed, nothing is stored, listed
    // or marked, and no changed notice follows.
    manager.SetValue(level, 1);
    EXPECT_EQ(log, "A:setValues(1) B:setValues(1) ") << "the second handler is still offered the change";
    EXPECT_EQ(level->GetNumber(), 100) << "nothing stored";
    EXPECT_TRUE(manager.GetChangeList().empty());
    EXPECT_FALSE(root->IsModified());
}

TEST_F(BufferManagerTest, HandlersAreToldAfterTheChangeIsStored)
{
    std::string log;
    manager.GetHandlers().Append(new CRecordingHandler(&log, "A"));
    // Each batch is one offer and then, once stored, one changed notice with the same count.
    manager.SetValues({{level, 1}, {pan, 2}});
    manager.SetTexts({{name, "X"}});
    EXPECT_EQ(log, "A:setValues(2) A:changed(2) A:setTexts(1) A:changed(1) ");
    EXPECT_EQ(manager.GetChangeList(), (CVeyValueList{level, pan, name}));
}

TEST_F(BufferManagerTest, ReceivedDataIsMarkedAndAnnouncedButNotSent)
{
    std::string log;
    manager.GetHandlers().Append(new CRecordingHandler(&log, "A"));
    // {0x10, 0, 0, 0x0C} packs to 0x10 << 21 plus 0x0C, level's address, and the two data bytes
    // fill level and pan. Handlers get a received notice instead of an offer, and nothing is sent
    // back out.
    EXPECT_TRUE(root->ReceiveDt1({0x10, 0x00, 0x00, 0x0C}, {0x05, 0x06}));
    EXPECT_EQ(log, "A:received(2) ");
    EXPECT_EQ(manager.GetChangeList(), (CVeyValueList{level, pan}));
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(BufferManagerTest, StructDataReplacesALeafValueByValue)
{
    // common takes exactly 17 bytes. Blanks fill the text and byte 12 lands in level. A wrong
    // size, or a struct with no data of its own, is refused before anything changes.
    std::vector<uint8_t> bytes(17, 0x20);
    bytes[12] = 1;
    bytes[13] = 2;
    EXPECT_FALSE(manager.SetStructData(common, std::vector<uint8_t>(16, 0))) << "one byte short";
    EXPECT_FALSE(manager.SetStructData(manager.FindStructOrNull("fm.pat"), {})) << "a node has no data";
    EXPECT_TRUE(manager.GetChangeList().empty());

    std::string log;
    manager.GetHandlers().Append(new CRecordingHandler(&log, "A"));
    EXPECT_TRUE(manager.CopyStructValues(common, bytes));
    // The block is split into one offer of four numbers and one text offer, followed by a single
    // changed notice for all five.
    EXPECT_EQ(log, "A:setValues(4) A:setTexts(1) A:changed(5) ");
    EXPECT_EQ(*common->GetData(), bytes);
    EXPECT_EQ(level->GetNumber(), 1);
    EXPECT_EQ(manager.GetChangeList().size(), 5u);
}

TEST_F(BufferManagerTest, RevertingANodeGoesThroughTheHandlers)
{
    level->SetNumber(1);
    name->SetText("ZZZZ");
    // Reverting fm.pat restores eight numbers and one text, which gives nine changes.
    manager.RevertStructToDefault(manager.FindStructOrNull("fm.pat"));
    EXPECT_EQ(level->GetNumber(), 100);
    EXPECT_EQ(name->GetText(), "INIT PATCH  ");
    EXPECT_EQ(manager.GetChangeList().size(), 9u);

    manager.ClearChanges();
    level->SetNumber(1);
    name->SetText("ZZZZ");
    std::string log;
    // Once the numbers are claimed, neither the numbers nor the text are reset.
    manager.GetHandlers().Append(new CRecordingHandler(&log, "A", true));
    manager.RevertStructToDefault(manager.FindStructOrNull("fm.pat"));
    EXPECT_EQ(log, "A:setValues(8) ") << "texts are not offered once the numbers are taken";
    EXPECT_EQ(level->GetNumber(), 1);
    EXPECT_EQ(name->GetText().substr(0, 4), "ZZZZ");
}

TEST_F(BufferManagerTest, ReadingTheDataBodyMarksEveryValue)
{
    // The body is 23 bytes, of which common takes the first 17, so byte 12 is level. Trailing
    // bytes after the body do not fail the read. Each struct read gets its own read notice.
    std::string body(23, '\0');
    body[12] = 7;
    std::istringstream stream(body + "trailing");
    std::string log;
    manager.GetHandlers().Append(new CRecordingHandler(&log, "A"));
    EXPECT_TRUE(manager.ReadStructData(root, stream));
    EXPECT_EQ(level->GetNumber(), 7);
    EXPECT_EQ(manager.GetChangeList().size(), 9u);
    EXPECT_EQ(log, "A:read(5) A:read(2) A:read(2) ");
}

TEST_F(BufferManagerTest, AShortDataBodyChangesNothing)
{
    // One byte short of 23: the read fails and no value changes.
    std::istringstream stream(std::string(22, '\x01'));
    EXPECT_FALSE(manager.ReadStructData(root, stream));
    EXPECT_EQ(level->GetNumber(), 100);
    EXPECT_TRUE(manager.GetChangeList().empty());
}

TEST_F(BufferManagerTest, AHandlerCanConsumeABlockItself)
{
    // Takes the common block over and notes which values the manager announces as read.
    class CConsumer : public IVeyBufferHandler
    {
    public:
        explicit CConsumer(std::vector<const CVeyValue*>* announced) : m_announced(announced) {}
        // Returning true marks the struct as done. The handler must move the stream past common's
        // 17 bytes itself, or the tones would read the 0x01 bytes.
        bool OnReadStructData(CVeyStruct* s, std::istream& stream) override
        {
            if (s->GetName() != "common")
                return false;
            stream.ignore(17);
            return true;
        }
        bool OnDataRead(const CVeyValueList& values) override
        {
            m_announced->insert(m_announced->end(), values.begin(), values.end());
            return false;
        }

    private:
        std::vector<const CVeyValue*>* m_announced;
    };
    std::vector<const CVeyValue*> announced;
    manager.GetHandlers().Append(new CConsumer(&announced));
    std::istringstream stream(std::string(17, '\x01') + std::string(6, '\x02'));
    EXPECT_TRUE(manager.ReadStructData(root, stream));
    EXPECT_EQ(level->GetNumber(), 100);
    EXPECT_EQ(manager.FindValueOrNull("fm.pat.tone[1].sw")->GetNumber(), 2);
    // The handled struct is finished: its values are neither marked changed nor announced.
    const auto common = [this](const CVeyValue* value) { return value->GetParent() == level->GetParent(); };
    EXPECT_TRUE(std::none_of(announced.begin(), announced.end(), common));
    const CVeyValueList& changes = manager.GetChangeList();
    EXPECT_TRUE(std::none_of(changes.begin(), changes.end(), common));
    EXPECT_FALSE(changes.empty()) << "the tones were read";
}

TEST_F(BufferManagerTest, RootsAreAskedBeforeMidiStructsAndInCreationOrder)
{
    // A second struct, also named "fm" but added as a MIDI struct, must not shadow the root.
    auto second = CreateStruct(CVeyStruct::kRoot);
    second->SetDefinition(manager.InternStructDefinition({"fm", {0, 0}}));
    manager.AddMidiStruct(std::move(second));
    EXPECT_EQ(manager.FindStructOrNull("fm"), root);
    // 0x1 only marks the out parameter and is never dereferenced; a failed FindValue must leave it
    // unchanged.
    CVeyValue* untouched = reinterpret_cast<CVeyValue*>(0x1);
    EXPECT_FALSE(manager.FindValue("fm.none", untouched));
    EXPECT_EQ(untouched, reinterpret_cast<CVeyValue*>(0x1));
}

TEST_F(BufferManagerTest, FlushRefreshesTheMessageLinksAfterSending)
{
    class CLink : public IVeyMidiMessageValueLink
    {
    public:
        explicit CLink(CRecordingTransmitter* out, size_t* seen) : m_out(out), m_seen(seen) {}
        // Update records how many messages had been sent when it ran, so 1 shows that it ran after
        // the send.
        void Update() override { *m_seen = m_out->sent.size(); }
        std::string GetText() const override { return {}; }

    private:
        CRecordingTransmitter* m_out;
        size_t* m_seen;
    };
    size_t seen = 99;
    manager.AddMidiMessageValueLink(std::make_unique<CLink>(&out, &seen));
    manager.SetValue(level, 3);
    manager.Flush();
    EXPECT_EQ(seen, 1u);
}

TEST_F(BufferManagerTest, ClearEmptiesTheModelAndDeletesTheHandlers)
{
    class CCounted : public IVeyBufferHandler
    {
    public:
        explicit CCounted(int* deleted) : m_deleted(deleted) {}
        ~CCounted() override { ++*m_deleted; }

    private:
        int* m_deleted;
    };
    int deleted = 0;
    manager.GetHandlers().Append(new CCounted(&deleted));
    manager.GetHandlers().Append(new CCounted(&deleted));
    manager.SetValue(level, 1);
    // Clear deletes both handlers and drops the changes, the roots and the value definitions.
    manager.Clear();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(manager.GetHandlers().empty());
    EXPECT_TRUE(manager.GetChangeList().empty());
    EXPECT_TRUE(manager.GetRootStructs().empty());
    EXPECT_EQ(manager.GetValueDefinitionCount(), 0u);
    EXPECT_EQ(manager.FindStructOrNull("fm"), nullptr);
}
}
