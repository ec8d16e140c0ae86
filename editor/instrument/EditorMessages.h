#pragma once
// The editor's user messages in English and Japanese, by message id: the table is emptied and
// filled with the 47 of them and the two that name a manual which cannot be shown.
#include <string>

namespace GT
{
class CIndexedStringTable;
}

void FillEditorMessages(GT::CIndexedStringTable& table);

// What a document never saved is called, in the language of the selected messages.
std::string EditorUntitledName();
// The title of the file dialogs of Open and Save As (documents and Standard MIDI Files), in the
// language of the selected messages.
std::string EditorFileDialogTitle(bool open);
