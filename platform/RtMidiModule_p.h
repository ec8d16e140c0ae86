#pragma once
// Not part of the interface: what the RtMidi module (RtMidiBackend.cpp, built as its own shared
// module) offers the platform, which loads it on first use (MidiBackend.cpp).
#include "platform/MidiBackend.h"

#define Q9_RTMIDI_MODULE_EXPORT __attribute__((visibility("default")))

// A new backend over RtMidi with the given API, owned by the caller.
using FCreateRtMidiBackend = IMidiBackend* (*)(EMidiApi api, const char* clientName);
constexpr const char* kCreateRtMidiBackendSymbol = "Q9CreateRtMidiBackend";
// Keeps the JACK library from printing its own reports.
using FQuietJackLibrary = void (*)();
constexpr const char* kQuietJackLibrarySymbol = "Q9QuietJackLibrary";
// The module's file name, looked for beside the program first.
constexpr const char* kRtMidiModuleFileName = "libq9_rtmidi.so";
// Where the build made the module, for a program run from the build tree (a source the build
// generates, so that no other source carries the build folder's path).
const char* RtMidiModuleBuildPath();
