#include "tests/support/PrivateSharedMemory.h"

#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace
{
bool g_private = false;
}

bool EnterPrivateSharedMemory()
{
    if (g_private)
        return true;
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0)
        return false;
    // Mounts made from here on stay in this namespace (the machine's root may propagate them back).
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    g_private = mount("q9-test-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
    return g_private;
}

bool HasPrivateSharedMemory() { return g_private; }

std::string StuckJackState()
{
    // The metadata database's region files are made whole when a client first opens it; one left
    // empty by a client that stopped half-way makes every client's open wait on its lock.
    const std::filesystem::path database = "/dev/shm/jack_db-" + std::to_string(geteuid());
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(database, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("__db.", 0) == 0 && entry.is_regular_file(error) && entry.file_size(error) == 0)
            return "JACK's metadata database is half-made (" + entry.path().string() +
                   " is empty): every JACK client on this machine waits on it for good. Stop the JACK "
                   "programs and servers of this user and remove the folder: rm -rf " + database.string();
    }
    return std::string();
}
