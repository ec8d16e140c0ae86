#pragma once
// A /dev/shm of the test process's own. JACK keeps its servers' registry, sockets and metadata
// database there, for every program of the machine alike: tests side by side would share one
// registry of eight server names, and a client cut off half-way (by a file-size limit, say) leaves
// a database on which every later client of the machine waits for good. As the administrator, a
// test process moves into a mount namespace of its own with an empty /dev/shm before it starts any
// thread; the programs it starts (servers, the instrument, the programs under test) share it, and
// it goes with the last of them.
#include <string>

// Called first thing in a test program's main(). True when this process now has its own /dev/shm.
bool EnterPrivateSharedMemory();
// Whether EnterPrivateSharedMemory succeeded in this process.
bool HasPrivateSharedMemory();

// Where /dev/shm is shared with the machine: a JACK state on which every client waits forever
// (an empty region file of JACK's metadata database). Empty when there is none; otherwise which
// file it is and how to clear it.
std::string StuckJackState();
