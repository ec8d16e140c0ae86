/*
 * Chooses and hands out the MIDI backend for the whole process. The RtMidi module is loaded with
 * dlopen the first time it is needed, and only once. Every factory here falls back to a backend
 * with no ports that reports why loading failed. GetMidiBackend returns a backend installed
 * through SetMidiBackend if there is one; otherwise it builds the default under a lock on the
 * first call, with one system or all of them depending on the environment. CloseIdleMidiClients
 * checks backends in the same order but never builds the default.
 */
#include "platform/MidiBackend.h"

#include "platform/AllSystemsMidiBackend.h"
#include "platform/RtMidiModule_p.h"
#include "platform/WinApp.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace
{
// The RtMidi module, loaded the first time a backend over RtMidi is made and kept for the rest of
// the process: beside the program when it is installed, else where the build made it.
struct CRtMidiModule
{
    FCreateRtMidiBackend create = nullptr;
    FQuietJackLibrary quietJack = nullptr;
    std::string problem;   // why it could not be loaded

    static const CRtMidiModule& Get()
    {
        // A function-local static, so Load runs once even when threads race. A failed load is kept
        // as well, so a missing module is not searched for again.
        static const CRtMidiModule module = Load();
        return module;
    }

private:
    static std::string ProgramFolder()
    {
        char path[PATH_MAX];
        // readlink does not add a terminator, so one byte is kept spare and the returned length
        // builds the string. If it fails, the folder is empty and only the build path is tried.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0)
            return std::string();
        const std::string program(path, static_cast<size_t>(length));
        const size_t slash = program.rfind('/');
        return slash == std::string::npos ? std::string() : program.substr(0, slash);
    }

    static CRtMidiModule Load()
    {
        CRtMidiModule module;
        std::vector<std::string> candidates;
        const std::string folder = ProgramFolder();
        if (!folder.empty())
            candidates.push_back(folder + "/" + kRtMidiModuleFileName);
        candidates.push_back(RtMidiModuleBuildPath());
        void* handle = nullptr;
        for (const std::string& candidate : candidates)
        {
            // A missing candidate is skipped without setting problem. If neither file exists,
            // problem stays empty and the message below ends with a plain ".".
            if (access(candidate.c_str(), F_OK) != 0)
                continue;
            handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle)
                break;
            // If both candidates exist and both fail, the second one's error replaces the first's.
            const char* error = dlerror();
            module.problem = error ? error : candidate;
        }
        if (!handle)
        {
            module.problem = "The MIDI module " + std::string(kRtMidiModuleFileName) +
                             " cannot be loaded, so no MIDI devices are listed" +
                             (module.problem.empty() ? std::string(".") : ": " + module.problem);
            return module;
        }
        module.create = reinterpret_cast<FCreateRtMidiBackend>(dlsym(handle, kCreateRtMidiBackendSymbol));
        module.quietJack = reinterpret_cast<FQuietJackLibrary>(dlsym(handle, kQuietJackLibrarySymbol));
        // Both symbols are required. If either is missing, both are cleared, so callers that test
        // only create still fall back to the unavailable backend.
        if (!module.create || !module.quietJack)
        {
            module.create = nullptr;
            module.quietJack = nullptr;
            module.problem = "The MIDI module " + std::string(kRtMidiModuleFileName) +
                             " is not the one this program was built with, so no MIDI devices are listed.";
        }
        return module;
    }
};

// Stands in for a backend over RtMidi when the module is missing: no ports, and the reason.
class CUnavailableMidiBackend final : public IMidiBackend
{
public:
    explicit CUnavailableMidiBackend(std::string problem) : m_problem(std::move(problem)) {}

    std::vector<CMidiPortEntry> GetInputPorts() override { return {}; }
    std::vector<CMidiPortEntry> GetOutputPorts() override { return {}; }
    MMRESULT OpenInput(UINT, IMidiInputSink*, std::unique_ptr<IMidiInputConnection>&) override
    {
        return MMSYSERR_BADDEVICEID;
    }
    MMRESULT OpenOutput(UINT, std::unique_ptr<IMidiOutputConnection>&) override { return MMSYSERR_BADDEVICEID; }
    std::string GetProblem() override { return m_problem; }

private:
    std::string m_problem;
};

// The default backend and its lock are never destroyed: devices still open at exit are closed
// through them while static objects are destroyed, in an order no one controls.
std::unique_ptr<IMidiBackend>& DefaultBackend()
{
    // Allocated with new and never deleted, so the reference stays valid while static destructors
    // run.
    static std::unique_ptr<IMidiBackend>& backend = *new std::unique_ptr<IMidiBackend>;
    return backend;
}

std::mutex& BackendMutex()
{
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::atomic<IMidiBackend*>& InstalledBackend()
{
    // Atomic so that GetMidiBackend and CloseIdleMidiClients can read the installed backend
    // without taking BackendMutex.
    static std::atomic<IMidiBackend*> installed{nullptr};
    return installed;
}
}

std::unique_ptr<IMidiBackend> CreateRtMidiBackend(EMidiApi api, const std::string& clientName)
{
    const CRtMidiModule& module = CRtMidiModule::Get();
    if (!module.create)
        return std::make_unique<CUnavailableMidiBackend>(module.problem);
    return std::unique_ptr<IMidiBackend>(module.create(api, clientName.c_str()));
}

std::unique_ptr<IMidiBackend> CreateAllSystemsMidiBackend(const std::string& clientName)
{
    const CRtMidiModule& module = CRtMidiModule::Get();
    if (!module.create)
        return std::make_unique<CUnavailableMidiBackend>(module.problem);
    // Called before either RtMidi backend is made. Each CreateRtMidiBackend below checks the
    // module again, which costs only the cached lookup.
    module.quietJack();
    std::vector<CAllSystemsMidiBackend::CSystem> systems;
    // The ALSA system goes first with no label and JACK second with kJackPortLabel. This order
    // gives the ALSA-then-JACK port listing.
    systems.push_back({"", CreateRtMidiBackend(EMidiApi::Alsa, clientName), kAlsaSystemName});
    systems.push_back({kJackPortLabel, CreateRtMidiBackend(EMidiApi::Jack, clientName), kJackSystemName});
    return std::make_unique<CAllSystemsMidiBackend>(std::move(systems));
}

namespace
{
// One system under its ports' own names, behind the same bound as every system's.
std::unique_ptr<IMidiBackend> CreateOneSystemMidiBackend(EMidiApi api, const std::string& clientName)
{
    const CRtMidiModule& module = CRtMidiModule::Get();
    if (!module.create)
        return std::make_unique<CUnavailableMidiBackend>(module.problem);
    // quietJack is called only when JACK is the chosen system.
    if (api == EMidiApi::Jack)
        module.quietJack();
    std::vector<CAllSystemsMidiBackend::CSystem> systems;
    systems.push_back({"", CreateRtMidiBackend(api, clientName), api == EMidiApi::Jack ? kJackSystemName : kAlsaSystemName});
    return std::make_unique<CAllSystemsMidiBackend>(std::move(systems));
}
}

std::string GetMidiClientName()
{
    const CWinApp* app = AfxGetApp();
    // Falls back to "Q9 MIDI" when there is no application object or its name is empty.
    return app && !app->GetAppName().empty() ? app->GetAppName() : std::string("Q9 MIDI");
}

IMidiBackend* SetMidiBackend(IMidiBackend* backend)
{
    // The returned pointer is the previous installation; null means the default was in use.
    return InstalledBackend().exchange(backend);
}

void CloseIdleMidiClients()
{
    // An installed backend takes precedence. When none is installed, the default is touched only
    // if it already exists.
    if (IMidiBackend* installed = InstalledBackend().load())
    {
        installed->CloseIdleClients();
        return;
    }
    std::lock_guard<std::mutex> lock(BackendMutex());
    if (std::unique_ptr<IMidiBackend>& backend = DefaultBackend())
        backend->CloseIdleClients();
}

IMidiBackend& GetMidiBackend()
{
    // The lock is taken only when no backend is installed, and it guards building the default.
    if (IMidiBackend* installed = InstalledBackend().load())
        return *installed;
    std::lock_guard<std::mutex> lock(BackendMutex());
    std::unique_ptr<IMidiBackend>& backend = DefaultBackend();
    if (!backend)
    {
        // Q9_MIDI_API narrows the choice to one system, with its ports' own names.
        const char* only = std::getenv("Q9_MIDI_API");
        // The value must match exactly and is case-sensitive, so "ALSA" or an unknown value
        // selects every system.
        if (only && std::strcmp(only, "jack") == 0)
            backend = CreateOneSystemMidiBackend(EMidiApi::Jack, GetMidiClientName());
        else if (only && std::strcmp(only, "alsa") == 0)
            backend = CreateOneSystemMidiBackend(EMidiApi::Alsa, GetMidiClientName());
        else
            backend = CreateAllSystemsMidiBackend(GetMidiClientName());
    }
    // The default is never reset once built, so this reference stays valid for the rest of the
    // process.
    return *backend;
}
