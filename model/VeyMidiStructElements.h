#pragma once
// How many structs and values one of the script's MIDI structs holds once attached. The layer that
// installs their creator (VeySetMidiStructCreator) tells it, so that the model's size limit counts
// them before any is made: a line of script stands for thousands of values.
#include <cstdint>

void VeySetMidiStructElements(uint64_t elementsEach);
// 0 until told.
uint64_t VeyMidiStructElements();
