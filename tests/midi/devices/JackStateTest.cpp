// JACK's machine-wide state as the JACK tests meet it: a test process with a /dev/shm of its own
// cannot be reached by it; where /dev/shm is the machine's, a state that would make every JACK test
// wait until its time-out fails here, once, with the file and how to clear it.
#include "tests/support/PrivateSharedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
TEST(JackState, NoJackClientWaitsOnAHalfMadeDatabase)
{
    EXPECT_EQ("", StuckJackState());
}

// The state as JACK's own client library leaves it: a client cut off by a file-size limit while it
// makes the metadata database. Only in a /dev/shm of this test's own, which goes with the test.
TEST(JackState, AClientCutOffWhileMakingTheDatabaseIsFoundAndNamed)
{
    if (!HasPrivateSharedMemory())
        GTEST_SKIP() << "this test would leave the machine's JACK stuck: it needs a /dev/shm of its own (run as root)";
    if (std::system("command -v jack_lsp >/dev/null") != 0)
        GTEST_SKIP() << "jack_lsp is not installed";
    ASSERT_EQ("", StuckJackState());
    std::system("sh -c 'ulimit -f 1; trap \"\" XFSZ; timeout 10 jack_lsp' >/dev/null 2>&1");
    const std::string folder = "/dev/shm/jack_db-" + std::to_string(geteuid());
    const std::string stuck = StuckJackState();
    EXPECT_NE(std::string::npos, stuck.find(folder + "/__db.")) << stuck;
    EXPECT_NE(std::string::npos, stuck.find("rm -rf " + folder)) << stuck;
    std::filesystem::remove_all(folder);
    EXPECT_EQ("", StuckJackState());
}
}
