/*
 * A simulated MIDI backend for tests: the test adds named input and output endpoints, unplugs and
 * replugs them, and plans failed opens and delays, while the program lists present endpoints as
 * ports and opens connections by their index. An output connection hands each message to its
 * endpoint's receiver and then calls the done callback, at once or through the scheduler; Send
 * passes bytes to every open input connection of that name. Each connection keeps its endpoint and
 * the generation it had at open, so an unplug ends it for good, even after a replug. `mutex`
 * guards endpoint state; `deliveryMutex` orders deliveries against input connections closing.
 */
#include "platform/VirtualMidiBackend.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>

namespace
{
struct CEndpoint
{
    std::string name;
    bool isOutput = false;
    CVirtualMidiBackend::FReceiver receiver;   // outputs only; set once, when the endpoint is added
    bool present = true;
    int generation = 0;                         // moves on every unplug: older connections stay dead
    // Number of coming opens to refuse with MMSYSERR_ALLOCATED; each refusal uses one up.
    int failOpens = 0;
    bool capsReadable = true;
    DWORD doneDelay = 0;
    bool neverDone = false;
    bool doneAtWireRate = false;
    DWORD deliveryDelay = 0;
};

// Number of bytes of a short message, from its status byte; a data byte alone is sent alone.
size_t ShortLength(BYTE status)
{
    // A data byte alone (below 0x80) is one byte, so running-status data is passed on byte by
    // byte.
    if (status < 0x80)
        return 1;
    // Channel messages 0xC0–0xDF carry one data byte and the rest two: 0x93 gives 3, 0xD5 gives 2.
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;
    // 0xF1 and 0xF3 carry one data byte and 0xF2 two; 0xF0 and every other system byte count as
    // one.
    switch (status)
    {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}
}

struct CVirtualMidiBackend::Impl
{
    mutable std::mutex mutex;
    // Only ever added to, and a deque keeps them in place: a connection holds its endpoint (the
    // first of its name and direction, as Find gives) instead of looking it up on every message.
    std::deque<CEndpoint> endpoints;
    // Empty until SetScheduler; without it, delayed done callbacks and deliveries run at once.
    FScheduler scheduler;
    // Serialises deliveries to the program's inputs with the closing of input connections, so
    // no sink is called after its connection has gone.
    std::recursive_mutex deliveryMutex;
    struct CInput
    {
        std::string name;
        int generation;
        IMidiInputSink* sink;
        const CEndpoint* endpoint;
    };
    // The open input connections, each pointing at the CInput inside its connection object;
    // changed and read only under `deliveryMutex`.
    std::set<CInput*> inputs;
    // One entry per open connection of either direction; a name repeats once per connection, so
    // GetOpenCount counts them all.
    std::multiset<std::string> openNames;

    // The caller holds `mutex`. Unplugged endpoints are found too, and with duplicate names only
    // the first added.
    CEndpoint* Find(const std::string& name, bool isOutput)
    {
        for (CEndpoint& endpoint : endpoints)
            if (endpoint.name == name && endpoint.isOutput == isOutput)
                return &endpoint;
        return nullptr;
    }

    // Present endpoints in adding order: a port index is a position here, so unplugging one shifts
    // the indexes of those after it down.
    std::vector<CEndpoint*> Listed(bool isOutput)
    {
        std::vector<CEndpoint*> listed;
        for (CEndpoint& endpoint : endpoints)
            if (endpoint.isOutput == isOutput && endpoint.present)
                listed.push_back(&endpoint);
        return listed;
    }

    // The port list the backend shows, one entry per listed endpoint.
    std::vector<CMidiPortEntry> Ports(bool isOutput)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<CMidiPortEntry> ports;
        for (CEndpoint* endpoint : Listed(isOutput))
            ports.push_back({endpoint->name, endpoint->capsReadable});
        return ports;
    }

    // The endpoint an open of port `deviceId` connects to, by name and generation; a planned
    // failure of the endpoint is used up here.
    MMRESULT ClaimForOpen(bool isOutput, UINT deviceId, std::string& name, int& generation)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With outputs A, B (unplugged) and C, deviceId 1 gives C and 2 gives
        // MMSYSERR_BADDEVICEID.
        std::vector<CEndpoint*> listed = Listed(isOutput);
        if (deviceId >= listed.size())
            return MMSYSERR_BADDEVICEID;
        CEndpoint* endpoint = listed[deviceId];
        // With failOpens at 2, the first two opens fail and the third succeeds.
        if (endpoint->failOpens > 0)
        {
            --endpoint->failOpens;
            return MMSYSERR_ALLOCATED;
        }
        name = endpoint->name;
        generation = endpoint->generation;
        return MMSYSERR_NOERROR;
    }

    bool IsPresent(const CEndpoint* endpoint, int generation)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // False for a null endpoint, an unplugged one, or one unplugged again since the generation
        // was taken.
        return endpoint && endpoint->present && endpoint->generation == generation;
    }

    const CEndpoint* FindLocked(const std::string& name, bool isOutput)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return Find(name, isOutput);
    }

    void Deliver(const std::string& name, const std::vector<BYTE>& bytes)
    {
        // Held while sinks are called; being recursive, it lets a sink on this thread send again
        // without deadlock.
        std::lock_guard<std::recursive_mutex> delivery(deliveryMutex);
        for (CInput* input : inputs)
        {
            if (input->name != name || !IsPresent(input->endpoint, input->generation))
                continue;
            if (!bytes.empty() && bytes[0] == 0xF0)
            {
                input->sink->OnSysex(bytes.data(), bytes.size());
                continue;
            }
            // Anything else goes out as short messages, a status byte and its data at a time.
            size_t offset = 0;
            while (offset < bytes.size())
            {
                // Bytes 90 3C 64 C0 05 give 0x643C90 and then 0x05C0, the status in the low byte;
                // a cut message, such as 90 3C, goes out with the bytes it has.
                const size_t length = std::min(ShortLength(bytes[offset]), bytes.size() - offset);
                DWORD packed = 0;
                for (size_t i = 0; i < length; ++i)
                    packed |= static_cast<DWORD>(bytes[offset + i]) << (8 * i);
                input->sink->OnShortMessage(packed);
                offset += length;
            }
        }
    }
};

namespace
{
class CVirtualInputConnection final : public IMidiInputConnection
{
public:
    CVirtualInputConnection(std::shared_ptr<CVirtualMidiBackend::Impl> backend, const std::string& name,
                            int generation, IMidiInputSink* sink)
        : m_backend(std::move(backend)), m_input{name, generation, sink, m_backend->FindLocked(name, false)}
    {
        // Locks are taken in the order `deliveryMutex` then `mutex`, the same order the destructor
        // and Deliver (through IsPresent) use.
        std::lock_guard<std::recursive_mutex> delivery(m_backend->deliveryMutex);
        m_backend->inputs.insert(&m_input);
        std::lock_guard<std::mutex> lock(m_backend->mutex);
        m_backend->openNames.insert(name);
    }

    ~CVirtualInputConnection() override
    {
        // Waits for a delivery running on another thread, so the sink is not called once the
        // destructor returns.
        std::lock_guard<std::recursive_mutex> delivery(m_backend->deliveryMutex);
        m_backend->inputs.erase(&m_input);
        std::lock_guard<std::mutex> lock(m_backend->mutex);
        // Erases one entry only, as other connections may share the name.
        m_backend->openNames.erase(m_backend->openNames.find(m_input.name));
    }

    bool IsPresent() override { return m_backend->IsPresent(m_input.endpoint, m_input.generation); }

private:
    std::shared_ptr<CVirtualMidiBackend::Impl> m_backend;
    CVirtualMidiBackend::Impl::CInput m_input;
};

class CVirtualOutputConnection final : public IMidiOutputConnection
{
public:
    CVirtualOutputConnection(std::shared_ptr<CVirtualMidiBackend::Impl> backend, const std::string& name,
                             int generation)
        : m_backend(std::move(backend)), m_name(name), m_generation(generation)
    {
        std::lock_guard<std::mutex> lock(m_backend->mutex);
        m_endpoint = m_backend->Find(name, true);
        m_backend->openNames.insert(name);
    }

    ~CVirtualOutputConnection() override
    {
        std::lock_guard<std::mutex> lock(m_backend->mutex);
        m_backend->openNames.erase(m_backend->openNames.find(m_name));
    }

    bool IsPresent() override { return m_backend->IsPresent(m_endpoint, m_generation); }

    bool SendShort(DWORD packed) override
    {
        // Only as many bytes as the status byte calls for: 0x00643C90 gives 90 3C 64, and the
        // higher bytes beyond the length are dropped.
        const size_t length = ShortLength(static_cast<BYTE>(packed & 0xFF));
        std::vector<BYTE> bytes;
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(static_cast<BYTE>(packed >> (8 * i)));
        return Hand(bytes, nullptr);
    }

    bool SendLong(const BYTE* data, size_t size, std::function<void()> done) override
    {
        return Hand(std::vector<BYTE>(data, data + size), std::move(done));
    }

    void Reset() override {}

private:
    // Reads the endpoint's settings under the lock, then calls the receiver and the done callback
    // without it.
    bool Hand(const std::vector<BYTE>& bytes, std::function<void()> done)
    {
        CVirtualMidiBackend::FScheduler scheduler;
        DWORD doneDelay = 0;
        bool neverDone = false;
        {
            std::lock_guard<std::mutex> lock(m_backend->mutex);
            // An unplug since the open makes every send fail, and the done callback is not called.
            if (!m_endpoint || !m_endpoint->present || m_endpoint->generation != m_generation)
                return false;
            doneDelay = m_endpoint->doneDelay;
            if (m_endpoint->doneAtWireRate)
                doneDelay += static_cast<DWORD>(bytes.size() * 1000 / 3125);
            neverDone = m_endpoint->neverDone;
            if (done && !neverDone && doneDelay > 0)
                scheduler = m_backend->scheduler;
        }
        // Called outside the lock, as it may send back; it never changes once the endpoint is
        // added, so it needs no copy.
        if (m_endpoint->receiver)
            m_endpoint->receiver(bytes);
        if (done && !neverDone)
        {
            // A delay without a scheduler calls done at once; with neverDone, done is dropped and
            // never called.
            if (doneDelay > 0 && scheduler)
                scheduler(doneDelay, std::move(done));
            else
                done();
        }
        return true;
    }

    std::shared_ptr<CVirtualMidiBackend::Impl> m_backend;
    std::string m_name;
    int m_generation;
    // Points into the deque, which only grows, so the pointer stays valid for the backend's life.
    const CEndpoint* m_endpoint = nullptr;
};
}

CVirtualMidiBackend::CVirtualMidiBackend() : d(std::make_shared<Impl>())
{
}

CVirtualMidiBackend::~CVirtualMidiBackend() = default;

// Endpoints are never removed, and a name may be added again; Find then gives only the first one.
void CVirtualMidiBackend::AddOutput(const std::string& name, FReceiver receiver)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    CEndpoint endpoint;
    endpoint.name = name;
    endpoint.isOutput = true;
    endpoint.receiver = std::move(receiver);
    d->endpoints.push_back(std::move(endpoint));
}

void CVirtualMidiBackend::AddInput(const std::string& name)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    CEndpoint endpoint;
    endpoint.name = name;
    d->endpoints.push_back(std::move(endpoint));
}

// False when no input endpoint of that name exists or it is unplugged. A delayed delivery holds
// the backend weakly, so it is dropped if the backend is gone by then, and presence is checked
// again per connection when it runs.
bool CVirtualMidiBackend::Send(const std::string& name, const std::vector<BYTE>& bytes)
{
    DWORD delay = 0;
    FScheduler scheduler;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        CEndpoint* endpoint = d->Find(name, false);
        if (!endpoint || !endpoint->present)
            return false;
        delay = endpoint->deliveryDelay;
        if (delay > 0)
            scheduler = d->scheduler;
    }
    if (delay > 0 && scheduler)
    {
        std::weak_ptr<Impl> weak = d;
        scheduler(delay, [weak, name, bytes] {
            if (std::shared_ptr<Impl> impl = weak.lock())
                impl->Deliver(name, bytes);
        });
    }
    else
    {
        d->Deliver(name, bytes);
    }
    return true;
}

// Affects every endpoint of the name in both directions; setting the state it already has does
// nothing, and only an unplug moves the generation on.
void CVirtualMidiBackend::SetPresent(const std::string& name, bool present)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    for (CEndpoint& endpoint : d->endpoints)
    {
        if (endpoint.name != name || endpoint.present == present)
            continue;
        endpoint.present = present;
        if (!present)
            ++endpoint.generation;
    }
}

// Sets the count for both directions, replacing any count still left.
void CVirtualMidiBackend::FailNextOpens(const std::string& name, int count)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    for (CEndpoint& endpoint : d->endpoints)
        if (endpoint.name == name)
            endpoint.failOpens = count;
}

void CVirtualMidiBackend::SetCapsReadable(const std::string& name, bool readable)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    for (CEndpoint& endpoint : d->endpoints)
        if (endpoint.name == name)
            endpoint.capsReadable = readable;
}

// This setter and the next two change only the first output endpoint of the name.
void CVirtualMidiBackend::SetDoneDelay(const std::string& name, DWORD delay)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (CEndpoint* endpoint = d->Find(name, true))
        endpoint->doneDelay = delay;
}

void CVirtualMidiBackend::SetNeverDone(const std::string& name, bool never)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (CEndpoint* endpoint = d->Find(name, true))
        endpoint->neverDone = never;
}

void CVirtualMidiBackend::SetDoneAtWireRate(const std::string& name, bool atWireRate)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (CEndpoint* endpoint = d->Find(name, true))
        endpoint->doneAtWireRate = atWireRate;
}

// Applies to the first input endpoint of the name: the delay Send waits before delivering.
void CVirtualMidiBackend::SetDeliveryDelay(const std::string& name, DWORD delay)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (CEndpoint* endpoint = d->Find(name, false))
        endpoint->deliveryDelay = delay;
}

void CVirtualMidiBackend::SetScheduler(FScheduler scheduler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->scheduler = std::move(scheduler);
}

int CVirtualMidiBackend::GetOpenCount(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return static_cast<int>(d->openNames.count(name));
}

std::vector<CMidiPortEntry> CVirtualMidiBackend::GetInputPorts()
{
    return d->Ports(false);
}

std::vector<CMidiPortEntry> CVirtualMidiBackend::GetOutputPorts()
{
    return d->Ports(true);
}

MMRESULT CVirtualMidiBackend::OpenInput(UINT deviceId, IMidiInputSink* sink,
                                        std::unique_ptr<IMidiInputConnection>& connection)
{
    std::string name;
    int generation = 0;
    // `connection` is left as it was when the claim fails.
    if (const MMRESULT claimed = d->ClaimForOpen(false, deviceId, name, generation); claimed != MMSYSERR_NOERROR)
        return claimed;
    connection = std::make_unique<CVirtualInputConnection>(d, name, generation, sink);
    return MMSYSERR_NOERROR;
}

MMRESULT CVirtualMidiBackend::OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection)
{
    std::string name;
    int generation = 0;
    if (const MMRESULT claimed = d->ClaimForOpen(true, deviceId, name, generation); claimed != MMSYSERR_NOERROR)
        return claimed;
    connection = std::make_unique<CVirtualOutputConnection>(d, name, generation);
    return MMSYSERR_NOERROR;
}

std::string CVirtualMidiBackend::GetProblem()
{
    return std::string();
}
