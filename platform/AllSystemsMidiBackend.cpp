/*
 * Merges several MIDI systems into one backend, each wrapped at construction in a
 * CBoundedMidiBackend. Port lists are joined in system order, each name prefixed by its system's
 * label. A combined port number is mapped back to one system by listing again and subtracting the
 * counts of the systems before it. Problems, idle clients and not-answering reports go to or come
 * from every system in order.
 */
#include "platform/AllSystemsMidiBackend.h"

CAllSystemsMidiBackend::CAllSystemsMidiBackend(std::vector<CSystem> systems, std::chrono::milliseconds bound)
{
    for (CSystem& system : systems)
    {
        // The wrapper takes over the system's own backend, so every later call, including the
        // listing in Find, runs under the bound.
        system.backend = std::make_unique<CBoundedMidiBackend>(system.name, std::move(system.backend), bound);
        m_systems.push_back(std::move(system));
    }
}

std::vector<CMidiPortEntry> CAllSystemsMidiBackend::List(bool isOutput)
{
    std::vector<CMidiPortEntry> all;
    for (CSystem& system : m_systems)
        for (CMidiPortEntry entry : isOutput ? system.backend->GetOutputPorts() : system.backend->GetInputPorts())
        {
            entry.name = system.label + entry.name;
            all.push_back(std::move(entry));
        }
    return all;
}

std::vector<CMidiPortEntry> CAllSystemsMidiBackend::GetInputPorts() { return List(false); }

std::vector<CMidiPortEntry> CAllSystemsMidiBackend::GetOutputPorts() { return List(true); }

IMidiBackend* CAllSystemsMidiBackend::Find(UINT deviceId, bool isOutput, UINT& localId)
{
    // The numbers are those of a fresh list: the caller has just listed the ports by name.
    UINT first = 0;
    for (CSystem& system : m_systems)
    {
        const size_t count = (isOutput ? system.backend->GetOutputPorts() : system.backend->GetInputPorts()).size();
        // The subtraction is unsigned. With counts 3 and 2 and deviceId 4, the first system tests
        // 4 < 3, which fails, and first becomes 3. The second system tests 1 < 2, so localId is 1.
        if (deviceId - first < count)
        {
            localId = deviceId - first;
            return system.backend.get();
        }
        first += static_cast<UINT>(count);
        if (first > deviceId)
            break;
    }
    return nullptr;
}

MMRESULT CAllSystemsMidiBackend::OpenInput(UINT deviceId, IMidiInputSink* sink,
                                           std::unique_ptr<IMidiInputConnection>& connection)
{
    UINT localId = 0;
    IMidiBackend* backend = Find(deviceId, false, localId);
    // A number that no system has returns MMSYSERR_BADDEVICEID without opening anything.
    return backend ? backend->OpenInput(localId, sink, connection) : MMSYSERR_BADDEVICEID;
}

MMRESULT CAllSystemsMidiBackend::OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection)
{
    UINT localId = 0;
    IMidiBackend* backend = Find(deviceId, true, localId);
    return backend ? backend->OpenOutput(localId, connection) : MMSYSERR_BADDEVICEID;
}

std::string CAllSystemsMidiBackend::GetProblem()
{
    std::string problems;
    for (CSystem& system : m_systems)
    {
        const std::string problem = system.backend->GetProblem();
        // A single system without a problem makes the combined backend usable, so nothing is
        // reported.
        if (problem.empty())
            return std::string();
        problems += (problems.empty() ? "" : "\n") + problem;
    }
    return problems;
}

void CAllSystemsMidiBackend::CloseIdleClients()
{
    for (CSystem& system : m_systems)
        system.backend->CloseIdleClients();
}

std::vector<std::string> CAllSystemsMidiBackend::TakeSystemsNotAnswering()
{
    std::vector<std::string> names;
    for (CSystem& system : m_systems)
        for (std::string& name : system.backend->TakeSystemsNotAnswering())
            names.push_back(std::move(name));
    return names;
}
