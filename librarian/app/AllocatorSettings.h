#pragma once
// How the librarian's heap hands out and keeps memory, set once at the start of main(): memory
// freed during the start stays with the program for what is built next, and large blocks (a
// library file's bytes, read whole) come from the heap too, so that opening a file again reuses
// pages the program already has instead of having the system map and fill fresh ones each time.
void ApplyLibrarianAllocatorSettings();
