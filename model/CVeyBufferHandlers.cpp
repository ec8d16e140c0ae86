/*
 * Keeps an owning list of buffer handlers and two helpers that work on the model's value bytes.
 * CVeyBufferHandlers passes each model event to every handler in list order and reports whether
 * any handler took it over; the buffer manager skips its own work on true. CVeyBufferSynchronizer
 * registers byte ranges of structs and, for the links enabled in a mask value, copies a changed
 * value's bytes to the value at the same offset in every other enabled range. CVeyBufferAccessor
 * looks paths up below a base struct when it has one, otherwise through a bound buffer manager.
 */
#include "model/CVeyBufferHandlers.h"

#include "model/CVeyBufferManager.h"

#include <algorithm>
#include <array>
#include <cstring>

// ---- CVeyBufferHandlers ----

CVeyBufferHandlers::~CVeyBufferHandlers()
{
    // The list owns its handlers, so destroying it deletes each one.
    Clear();
}

// Null is dropped rather than stored, as CallAll dereferences every entry it reaches.
void CVeyBufferHandlers::Append(IVeyBufferHandler* handler)
{
    if (handler)
        push_back(handler);
}

void CVeyBufferHandlers::Clear()
{
    // Emptied before the deletes, so a handler's destructor never sees its own list.
    std::vector<IVeyBufferHandler*> handlers;
    handlers.swap(*this);
    for (IVeyBufferHandler* handler : handlers)
        delete handler;
}

template <typename Call>
bool CVeyBufferHandlers::CallAll(Call call)
{
    // A handler may append another handler while it is called: only those there at the start
    // are called, by index, as appending may move the list.
    const size_t count = size();
    bool taken = false;
    // Rechecking size() ends the loop early if a handler empties the list while it is called.
    for (size_t i = 0; i < count && i < size(); ++i)
        taken = call(*(*this)[i]) || taken;
    return taken;
}

// True tells the manager a handler took the arrays over, so it neither stores them nor marks them
// changed.
bool CVeyBufferHandlers::OnSetArrays(const CVeyValueArrays& changes)
{
    return CallAll([&](IVeyBufferHandler& h) { return h.OnSetArrays(changes); });
}

bool CVeyBufferHandlers::OnSetTexts(const CVeyValueTexts& changes)
{
    return CallAll([&](IVeyBufferHandler& h) { return h.OnSetTexts(changes); });
}

bool CVeyBufferHandlers::OnSetValues(const CVeyValueNumbers& changes)
{
    return CallAll([&](IVeyBufferHandler& h) { return h.OnSetValues(changes); });
}

bool CVeyBufferHandlers::OnValuesChanged(const CVeyValueList& values)
{
    return CallAll([&](IVeyBufferHandler& h) { return h.OnValuesChanged(values); });
}

bool CVeyBufferHandlers::OnReadStructData(CVeyStruct* s, std::istream& stream)
{
    return CallAll([&](IVeyBufferHandler& h) { return h.OnReadStructData(s, stream); });
}

bool CVeyBufferHandlers::OnDataRead(const CVeyValueList& values)
{
    return CallAll([&](IVeyBufferHandler& h) { return h.OnDataRead(values); });
}

bool CVeyBufferHandlers::OnValuesReceived(const CVeyValueList& values)
{
    return CallAll([&](IVeyBufferHandler& h) { return h.OnValuesReceived(values); });
}

// ---- CVeyBufferSynchronizer ----

bool CVeyBufferSynchronizer::AddStruct(CVeyStruct* s)
{
    const CVeyLeafBytes* data = s ? s->GetData() : nullptr;
    if (!data)
        return false;
    return AddStruct(s, 0, static_cast<int32_t>(data->size()));
}

bool CVeyBufferSynchronizer::AddStruct(CVeyStruct* s, int32_t begin, int32_t size)
{
    const CVeyLeafBytes* data = s ? s->GetData() : nullptr;
    // The sum is taken in size_t, so a large begin plus size cannot overflow int32_t: with a
    // 10-byte block, begin 8 and size 4 reach 12 and are refused.
    if (!data || begin < 0 || size < 0 || static_cast<size_t>(begin) + static_cast<size_t>(size) > data->size())
        return false;
    const uint8_t* first = data->data() + begin;
    // The range points into the struct's block; its position in the list is the mask bit that
    // enables it.
    m_structs.push_back({s, first, first + size});
    return true;
}

bool CVeyBufferSynchronizer::OnValuesChanged(const CVeyValueList& values)
{
    if (!m_maskValue)
        return false;
    const uint32_t mask = static_cast<uint32_t>(m_maskValue->GetNumber());
    constexpr size_t kMaskBits = 32;
    // Only the first 32 links can be enabled; any added after them are never synchronized.
    const size_t linkedCount = std::min(m_structs.size(), kMaskBits);
    bool synchronized = false;
    // One per mask bit at most: kept on the stack, as every change of a value comes here.
    std::array<size_t, kMaskBits> targets;
    for (CVeyValue* value : values)
    {
        const uint8_t* p = value->GetBytes();
        if (!p)
            continue;
        bool found = false;
        ptrdiff_t offset = 0;
        size_t targetCount = 0;
        for (size_t i = 0; i < linkedCount; ++i)
        {
            if (!(mask & (1u << i)))
                continue;
            const CLinked& linked = m_structs[i];
            // The enabled range holding the value's bytes is its source; every other enabled range
            // becomes a target. With mask 0b101 and a value 4 bytes into range 0, range 2 is the
            // only target, and range 1 is skipped.
            if (p >= linked.first && p < linked.end)
            {
                found = true;
                offset = p - linked.first;
            }
            else
                targets[targetCount++] = i;
        }
        if (!found || targetCount == 0)
            continue;
        synchronized = true;
        const size_t size = static_cast<size_t>(value->GetSize());
        for (size_t t = 0; t < targetCount; ++t)
        {
            const size_t i = targets[t];
            CVeyLeafValues* targetValues = m_structs[i].linked->GetValues();
            if (!targetValues)
                continue;
            // The target value is found by address: the same offset into the target range.
            const uint8_t* at = m_structs[i].first + offset;
            for (CVeyValue& target : *targetValues)
            {
                if (target.GetBytes() != at)
                    continue;
                // Only a value of the same size takes the bytes: structs of another layout must
                // not be written past their values.
                if (static_cast<size_t>(target.GetSize()) == size && &target != value)
                {
                    std::memmove(target.GetBytesToWrite(), p, size);
                    // MarkChanged only lists the value and flags its root, without calling the
                    // handlers, so this copy does not come back into OnValuesChanged.
                    CVeyBufferManager::GetInstance().MarkChanged(&target);
                }
                break;
            }
        }
    }
    // True once any value had a source and a target, even when no size matched and nothing was
    // copied.
    return synchronized;
}

// ---- CVeyBufferAccessor ----

void CVeyBufferAccessor::Bind(CVeyBufferManager* bufferManager)
{
    m_bufferManager = bufferManager;
    m_baseStruct = nullptr;
    BindPaths();
}

bool CVeyBufferAccessor::FindStruct(const std::string& path, CVeyStruct*& found) const
{
    // A base struct, when set, takes precedence over the manager; with neither, the lookup fails.
    if (m_baseStruct)
        return m_baseStruct->FindStruct(path, found);
    return m_bufferManager && m_bufferManager->FindStruct(path, found);
}

bool CVeyBufferAccessor::FindValue(const std::string& path, CVeyValue*& found) const
{
    if (m_baseStruct)
        return m_baseStruct->FindValue(path, found);
    return m_bufferManager && m_bufferManager->FindValue(path, found);
}
