#pragma once
// The programs the start benchmarks run, where this build made them. The paths live in one small
// generated source (benchmarks/CMakeLists.txt), so the benchmarks' own sources compile alike in
// every clone folder and the shared compiler cache keeps them.

#include <string>

namespace Bench
{
std::string BuiltEditor();
std::string BuiltLibrarian();
std::string EditorPeer();             // the editor's first picture written plainly in Qt Widgets
std::string LibrarianPeer();          // the librarian's, the same way
std::string MinimalQtWindow();        // a minimal Qt Widgets program with one empty window
std::string MinimalQtWindowWithMenu(); // the same with a menu bar and a line of text
std::string EditorFixtureScript();    // a small script for an editor without its bundled one
}
