// The RtMidi backend (ALSA sequencer or JACK), built as a module of its own: the platform loads it
// the first time a program asks for its MIDI ports (RtMidiModule.cpp), so a start that has not
// reached its MIDI set-up yet loads neither RtMidi nor the ALSA and JACK libraries behind it.
// It uses nothing of the platform but the interface of MidiBackend.h.
#include "platform/MidiBackend.h"
#include "platform/RtMidiModule_p.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <time.h>

namespace
{
RtMidi::Api ToRtMidiApi(EMidiApi api)
{
    return api == EMidiApi::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

// RtMidi reports through this instead of printing or throwing: the last error of an object is
// kept so the operation that caused it can fail.
struct CErrorTrap
{
    std::mutex mutex;
    // Set under the mutex; read without it first, as every message sent asks twice and errors
    // are rare. RtMidi reports a call's errors on the calling thread, before the call returns.
    std::atomic<bool> failed{false};
    std::string text;

    static void Callback(RtMidiError::Type type, const std::string& text, void* user)
    {
        auto* trap = static_cast<CErrorTrap*>(user);
        std::lock_guard<std::mutex> lock(trap->mutex);
        // Debug notes are not failures.
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        trap->failed.store(true, std::memory_order_release);
        trap->text = text;
    }

    // True when an error came since the last call; clears it.
    bool Take(std::string* text = nullptr)
    {
        if (!text && !failed.load(std::memory_order_acquire))
            return false;
        std::lock_guard<std::mutex> lock(mutex);
        const bool failed_ = failed.exchange(false, std::memory_order_acq_rel);
        if (text)
            *text = this->text;
        return failed_;
    }
};

// What the libraries say while an RtMidi object is made. RtMidi prints a failure of its
// constructor on standard error before the object exists to take an error callback, and the ALSA
// library prints its own reasons ("open /dev/snd/seq failed") through its error handler: neither
// reaches the terminal. What a thread's construction made them say becomes the text of the
// backend's problem, which the programs put in their diagnostics once. The lock is held only to
// find a thread's record, never across a construction: a JACK construction that never returns
// must not hold up the ALSA sequencer's. (No thread_local: this module is loaded at run time, and
// the leak checker cannot walk such a module's thread-local blocks at exit.)
class CLibraryReports
{
public:
    // Takes over the ALSA library's error handler and std::cerr's buffer, once.
    static void Install()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            snd_lib_error_set_handler(&CLibraryReports::OnAlsaReport);
            // Never destroyed: std::cerr is flushed at exit.
            std::cerr.rdbuf(new CThreadCapture(std::cerr.rdbuf()));
        });
    }

    // Makes the object; on failure, empty with what the libraries said in `report`.
    template <typename TRtMidi>
    static std::unique_ptr<TRtMidi> Make(RtMidi::Api api, const std::string& clientName, std::string& report)
    {
        CCapture capture;
        std::unique_ptr<TRtMidi> made;
        try
        {
            made = std::make_unique<TRtMidi>(api, clientName);
        }
        catch (const RtMidiError& error)
        {
            report = error.getMessage();
        }
        // The ALSA library's own reason says more than RtMidi's summary of it.
        if (!made && !capture.alsaReport.empty())
            report = capture.alsaReport;
        return made;
    }

private:
    // What one thread's construction made the libraries say; registered for its lifetime.
    struct CCapture
    {
        CCapture()
        {
            std::lock_guard<std::mutex> lock(Lock());
            Captures().emplace_back(std::this_thread::get_id(), this);
        }
        ~CCapture()
        {
            std::lock_guard<std::mutex> lock(Lock());
            auto& captures = Captures();
            captures.erase(std::remove_if(captures.begin(), captures.end(),
                                          [this](const auto& entry) { return entry.second == this; }),
                           captures.end());
        }
        CCapture(const CCapture&) = delete;
        CCapture& operator=(const CCapture&) = delete;

        std::string printed;
        std::string alsaReport;
    };

    static std::mutex& Lock()
    {
        static std::mutex* lock = new std::mutex;
        return *lock;
    }
    static std::vector<std::pair<std::thread::id, CCapture*>>& Captures()
    {
        static auto* captures = new std::vector<std::pair<std::thread::id, CCapture*>>;
        return *captures;
    }
    // The calling thread's record while it makes an object, else null. Only that thread writes
    // to the record, so it is written outside the lock.
    static CCapture* Current()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(Lock());
        for (const auto& entry : Captures())
            if (entry.first == self)
                return entry.second;
        return nullptr;
    }

    // std::cerr's buffer: what a capturing thread writes is kept for it, the rest goes on.
    class CThreadCapture final : public std::streambuf
    {
    public:
        explicit CThreadCapture(std::streambuf* through) : m_through(through) {}

    protected:
        int overflow(int c) override
        {
            if (c == traits_type::eof())
                return traits_type::not_eof(c);
            if (CCapture* capture = Current())
            {
                capture->printed.push_back(static_cast<char>(c));
                return c;
            }
            return m_through ? m_through->sputc(static_cast<char>(c)) : c;
        }
        std::streamsize xsputn(const char* text, std::streamsize count) override
        {
            if (CCapture* capture = Current())
            {
                capture->printed.append(text, static_cast<size_t>(count));
                return count;
            }
            return m_through ? m_through->sputn(text, count) : count;
        }
        int sync() override { return Current() || !m_through ? 0 : m_through->pubsync(); }

    private:
        std::streambuf* m_through;
    };

    static void OnAlsaReport(const char*, int, const char*, int error, const char* format, ...)
    {
        CCapture* capture = Current();
        if (!capture)
            return;
        char text[256] = "";
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        capture->alsaReport = error ? std::string(text) + ": " + snd_strerror(error) : std::string(text);
    }
};

// The monotonic clock at the kernel's tick (a few milliseconds): the port lists are kept for a
// quarter of a second, every message sent asks whether its ports are still listed, and the
// precise clock costs tens of nanoseconds a reading on some machines.
std::chrono::milliseconds CoarseNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::milliseconds(static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

// RtMidi's JACK output, when deleted, frees the ring buffer its messages wait in before it stops
// its JACK client, so a process cycle that began before the port closed can still be reading the
// freed buffer: now and then a crash when a program closes its output or ends on a loaded machine.
// A closed output is therefore deleted only once it has been closed for a while: when the next one
// closes, or when the program closes what it no longer needs on its way out (ReleaseAll).
class CClosedJackOutputs
{
public:
    static void Keep(std::unique_ptr<RtMidiOut> output)
    {
        CClosedJackOutputs& closed = Get();
        output->closePort();
        output->setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
        std::lock_guard<std::mutex> lock(closed.m_mutex);
        const std::chrono::milliseconds now = CoarseNow();
        while (!closed.m_outputs.empty() && now - closed.m_outputs.front().first > std::chrono::seconds(2))
            closed.m_outputs.erase(closed.m_outputs.begin());
        closed.m_outputs.emplace_back(now, std::move(output));
    }

    // Deletes them all, once the last closed has been closed for long enough that no process cycle
    // that began before can still be running: its port is gone, so later cycles leave the buffer
    // alone, and its JACK client closes.
    static void ReleaseAll()
    {
        CClosedJackOutputs& closed = Get();
        std::vector<std::pair<std::chrono::milliseconds, std::unique_ptr<RtMidiOut>>> outputs;
        {
            std::lock_guard<std::mutex> lock(closed.m_mutex);
            outputs.swap(closed.m_outputs);
        }
        if (outputs.empty())
            return;
        constexpr std::chrono::milliseconds kCyclesOver{200};
        const std::chrono::milliseconds age = CoarseNow() - outputs.back().first;
        if (age < kCyclesOver)
            std::this_thread::sleep_for(kCyclesOver - age);
        outputs.clear();
    }

private:
    static CClosedJackOutputs& Get()
    {
        // Never destroyed: outputs still held when static objects go must not be deleted then.
        static CClosedJackOutputs* const closed = new CClosedJackOutputs;
        return *closed;
    }

    std::mutex m_mutex;
    std::vector<std::pair<std::chrono::milliseconds, std::unique_ptr<RtMidiOut>>> m_outputs;
};

struct CRawPort
{
    std::string rawName;   // as RtMidi names it; needed to find the port again
    std::string name;      // as the program shows and stores it
};

class CRtMidiBackend;

class CRtInputConnection final : public IMidiInputConnection
{
public:
    CRtInputConnection(CRtMidiBackend& backend, std::string rawName, IMidiInputSink* sink)
        : m_backend(backend), m_rawName(std::move(rawName)), m_sink(sink)
    {
    }

    ~CRtInputConnection() override
    {
        // Deleting RtMidiIn closes the port and joins RtMidi's input thread.
        m_input.reset();
    }

    MMRESULT Open(RtMidi::Api api, const std::string& clientName);
    bool IsPresent() override;

private:
    static void Received(double, std::vector<unsigned char>* message, void* user)
    {
        auto* self = static_cast<CRtInputConnection*>(user);
        if (!message || message->empty())
            return;
        if ((*message)[0] == 0xF0)
        {
            self->m_sink->OnSysex(message->data(), message->size());
            return;
        }
        DWORD packed = 0;
        for (size_t i = 0; i < message->size() && i < 3; ++i)
            packed |= static_cast<DWORD>((*message)[i]) << (8 * i);
        self->m_sink->OnShortMessage(packed);
    }

    CRtMidiBackend& m_backend;
    std::string m_rawName;
    IMidiInputSink* m_sink;
    CErrorTrap m_trap;
    std::unique_ptr<RtMidiIn> m_input;
};

class CRtOutputConnection final : public IMidiOutputConnection
{
public:
    CRtOutputConnection(CRtMidiBackend& backend, std::string rawName)
        : m_backend(backend), m_rawName(std::move(rawName))
    {
    }

    ~CRtOutputConnection() override
    {
        if (m_output && m_output->getCurrentApi() == RtMidi::UNIX_JACK)
            CClosedJackOutputs::Keep(std::move(m_output));
    }

    MMRESULT Open(RtMidi::Api api, const std::string& clientName);
    bool IsPresent() override;

    bool SendShort(DWORD packed) override
    {
        const BYTE status = static_cast<BYTE>(packed & 0xFF);
        size_t length = 3;
        if (status >= 0xF0)
            length = (status == 0xF1 || status == 0xF3) ? 2 : (status == 0xF2 ? 3 : 1);
        else if ((status & 0xE0) == 0xC0)
            length = 2;
        BYTE bytes[3] = {status, static_cast<BYTE>(packed >> 8), static_cast<BYTE>(packed >> 16)};
        return Send(bytes, length);
    }

    // RtMidi gives no completion: a message it took without complaint has left.
    bool SendLong(const BYTE* data, size_t size, std::function<void()> done) override
    {
        if (!Send(data, size))
            return false;
        if (done)
            done();
        return true;
    }

    void Reset() override {}

private:
    bool Send(const BYTE* data, size_t size)
    {
        m_trap.Take();
        m_output->sendMessage(data, size);
        return !m_trap.Take();
    }

    CRtMidiBackend& m_backend;
    std::string m_rawName;
    CErrorTrap m_trap;
    std::unique_ptr<RtMidiOut> m_output;
};

class CRtMidiBackend final : public IMidiBackend
{
public:
    CRtMidiBackend(EMidiApi api, std::string clientName)
        : m_api(ToRtMidiApi(api)), m_isAlsa(api == EMidiApi::Alsa), m_clientName(std::move(clientName))
    {
    }

    std::vector<CMidiPortEntry> GetInputPorts() override { return Entries(List(false)); }
    std::vector<CMidiPortEntry> GetOutputPorts() override { return Entries(List(true)); }

    MMRESULT OpenInput(UINT deviceId, IMidiInputSink* sink,
                       std::unique_ptr<IMidiInputConnection>& connection) override
    {
        const std::vector<CRawPort> ports = List(false);
        if (deviceId >= ports.size())
            return MMSYSERR_BADDEVICEID;
        auto input = std::make_unique<CRtInputConnection>(*this, ports[deviceId].rawName, sink);
        const MMRESULT result = input->Open(m_api, m_clientName);
        if (result == MMSYSERR_NOERROR)
            connection = std::move(input);
        return result;
    }

    MMRESULT OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection) override
    {
        const std::vector<CRawPort> ports = List(true);
        if (deviceId >= ports.size())
            return MMSYSERR_BADDEVICEID;
        auto output = std::make_unique<CRtOutputConnection>(*this, ports[deviceId].rawName);
        const MMRESULT result = output->Open(m_api, m_clientName);
        if (result == MMSYSERR_NOERROR)
            connection = std::move(output);
        return result;
    }

    std::string GetProblem() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_problem;
    }

    void CloseIdleClients() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_inputLister.reset();
            m_outputLister.reset();
            m_inputCache = CCache();
            m_outputCache = CCache();
        }
        if (!m_isAlsa)
            CClosedJackOutputs::ReleaseAll();
    }

    // Whether a port of that raw name is still there. Every send asks, so the answer is cached
    // for a quarter of a second.
    bool IsListed(const std::string& rawName, bool isOutput)
    {
        using namespace std::chrono;
        const milliseconds now = CoarseNow();
        const auto listed = [&rawName](const std::vector<CRawPort>& ports) {
            return std::any_of(ports.begin(), ports.end(), [&rawName](const CRawPort& port) { return port.rawName == rawName; });
        };
        std::lock_guard<std::mutex> lock(m_mutex);
        // The kept list is searched where it lies: a copy would allocate its names on every send.
        const CCache& cache = isOutput ? m_outputCache : m_inputCache;
        if (cache.valid && now - cache.taken < milliseconds(250))
            return listed(cache.ports);
        return listed(ListLocked(isOutput));
    }

private:
    struct CCache
    {
        bool valid = false;
        std::chrono::milliseconds taken{0};   // CoarseNow
        std::vector<CRawPort> ports;
    };

    static std::vector<CMidiPortEntry> Entries(const std::vector<CRawPort>& ports)
    {
        std::vector<CMidiPortEntry> entries;
        for (const CRawPort& port : ports)
            entries.push_back({port.name, true});
        return entries;
    }

    std::vector<CRawPort> List(bool isOutput)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ListLocked(isOutput);
    }

    // The enumerating objects are made on first use; where the MIDI system cannot be reached
    // their construction fails, and the backend lists nothing and says why.
    std::vector<CRawPort> ListLocked(bool isOutput)
    {
        // RtMidi's JACK output allocates buffers on every failed attempt to reach the server and
        // never frees them: ask through the input side first, which does not.
        if (isOutput && !m_isAlsa && !m_outputLister)
        {
            ListLocked(false);
            if (!m_problem.empty())
                return {};
        }
        std::string report;
        RtMidi* lister = isOutput ? static_cast<RtMidi*>(MakeLister(m_outputLister, report))
                                  : static_cast<RtMidi*>(MakeLister(m_inputLister, report));
        if (!lister)
        {
            m_problem = std::string(m_isAlsa ? "The ALSA sequencer" : "The JACK server") +
                        " cannot be reached, so no MIDI devices are listed: " + report;
            return {};
        }

        std::vector<CRawPort> ports;
        m_listTrap.Take();
        const unsigned count = lister->getPortCount();
        std::string text;
        if (m_listTrap.Take(&text))
        {
            m_problem = std::string(m_isAlsa ? "The ALSA sequencer" : "The JACK server") +
                        " cannot be reached, so no MIDI devices are listed: " + text;
            return {};
        }
        m_problem.clear();
        for (unsigned i = 0; i < count; ++i)
        {
            const std::string raw = lister->getPortName(i);
            if (raw.empty() || raw.compare(0, m_clientName.size(), m_clientName) == 0)
                continue;   // our own ports, opened by other connections of this program
            ports.push_back({raw, m_isAlsa ? StripAlsaPortNumbers(raw) : raw});
        }
        CCache& cache = isOutput ? m_outputCache : m_inputCache;
        cache.valid = true;
        cache.taken = CoarseNow();
        cache.ports = ports;
        return ports;
    }

    template <typename TRtMidi>
    TRtMidi* MakeLister(std::unique_ptr<TRtMidi>& lister, std::string& report)
    {
        if (!lister)
        {
            lister = CLibraryReports::Make<TRtMidi>(m_api, m_clientName + " List", report);
            if (lister)
                lister->setErrorCallback(&CErrorTrap::Callback, &m_listTrap);
        }
        return lister.get();
    }

    RtMidi::Api m_api;
    bool m_isAlsa;
    std::string m_clientName;
    std::mutex m_mutex;
    CErrorTrap m_listTrap;
    std::unique_ptr<RtMidiIn> m_inputLister;
    std::unique_ptr<RtMidiOut> m_outputLister;
    std::string m_problem;
    CCache m_inputCache;
    CCache m_outputCache;
};

// Finds the RtMidi port number of a raw name in a freshly made object.
template <typename TRtMidi>
bool FindPortNumber(TRtMidi& rtMidi, const std::string& rawName, unsigned& number)
{
    const unsigned count = rtMidi.getPortCount();
    for (unsigned i = 0; i < count; ++i)
    {
        if (rtMidi.getPortName(i) == rawName)
        {
            number = i;
            return true;
        }
    }
    return false;
}

MMRESULT CRtInputConnection::Open(RtMidi::Api api, const std::string& clientName)
{
    std::string report;
    m_input = CLibraryReports::Make<RtMidiIn>(api, clientName, report);
    if (!m_input)
        return MMSYSERR_NODRIVER;
    m_input->setErrorCallback(&CErrorTrap::Callback, &m_trap);
    m_input->ignoreTypes(false, true, true);   // keep system-exclusive; drop clock and sensing
    m_input->setCallback(&CRtInputConnection::Received, this);
    unsigned number = 0;
    if (!FindPortNumber(*m_input, m_rawName, number))
        return MMSYSERR_BADDEVICEID;
    m_trap.Take();
    m_input->openPort(number, "In");
    if (m_trap.Take() || !m_input->isPortOpen())
    {
        m_input.reset();
        return MMSYSERR_ALLOCATED;
    }
    return MMSYSERR_NOERROR;
}

bool CRtInputConnection::IsPresent()
{
    return m_backend.IsListed(m_rawName, false);
}

MMRESULT CRtOutputConnection::Open(RtMidi::Api api, const std::string& clientName)
{
    std::string report;
    m_output = CLibraryReports::Make<RtMidiOut>(api, clientName, report);
    if (!m_output)
        return MMSYSERR_NODRIVER;
    m_output->setErrorCallback(&CErrorTrap::Callback, &m_trap);
    unsigned number = 0;
    if (!FindPortNumber(*m_output, m_rawName, number))
        return MMSYSERR_BADDEVICEID;
    m_trap.Take();
    m_output->openPort(number, "Out");
    if (m_trap.Take() || !m_output->isPortOpen())
        return MMSYSERR_ALLOCATED;
    return MMSYSERR_NOERROR;
}

bool CRtOutputConnection::IsPresent()
{
    return m_backend.IsListed(m_rawName, true);
}
}

extern "C" Q9_RTMIDI_MODULE_EXPORT IMidiBackend* Q9CreateRtMidiBackend(EMidiApi api, const char* clientName)
{
    CLibraryReports::Install();
    return new CRtMidiBackend(api, clientName ? clientName : "");
}

extern "C" Q9_RTMIDI_MODULE_EXPORT void Q9QuietJackLibrary()
{
    // Without a JACK server every listing would have the JACK library print that it found none;
    // RtMidi reports the same through the backend's problem, so the library keeps quiet.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
}
