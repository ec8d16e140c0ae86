#pragma once
// Where the build put the programs and folders the tests use, where the sources are, and the tools
// of the machine the tests start. The paths are written at configure time into one small generated
// source (BuildTree.cpp.in), so the tests' own sources compile alike in every clone folder and the
// compiler cache shared between clones keeps them.

#include <string>

namespace BuildTree
{
// The source tree
std::string SourceFolder();
std::string TestData();                      // tests/data
std::string ManualSources();                 // manual/
std::string ValgrindSuppressions();          // the journeys' suppressions for memcheck

// The build tree
std::string BuildFolder();
std::string ProgramInstallFolder();          // below the install prefix
std::string EditorProgram();
std::string LibrarianProgram();
std::string SimulatedInstrument();
std::string CursorName();                    // prints the name of the cursor the X server shows
std::string EditorSecondStart();             // the editor's start-up with a given channel folder
std::string InstanceHelper();                // the platform's single-instance channel helper
std::string ExitOrderHelper();               // a program that ends with MIDI devices open
std::string EditorScriptFolder();
std::string LibrarianScriptFolder();
std::string EditorManuals();
std::string LibrarianManuals();
std::string ManualPictures();
// Pictures the tests take, for people to look at
std::string PanelPictures();
std::string Looks();
std::string JourneyPictures();

// Programs of the machine
std::string CMake();
std::string Jackd();
std::string Valgrind();
std::string Unshare();
std::string Strace();
}
