#pragma once
// How the editor's heap hands out and keeps memory, set once at the start of main(): memory freed
// while the start reads the script and builds the model and panels stays with the program for what
// is built next, instead of going back to the system and being asked for again page by page (the
// pages a start touches for the first time are a good part of its cost). Large blocks (a picture,
// a window's back buffer) come from the same store rather than from mappings of their own, which
// are returned on freeing.
void ApplyEditorAllocatorSettings();
