#pragma once
// What the librarian's frames and dialogs ask of the application object: the language of its
// texts, the application-wide commands, the image's view, opening a file, and the close and save
// of file documents. The application object implements it; frames and dialogs reach it through
// GetLibrarianAppLink, so they need none of the application object's own parts.
#include "platform/Win32Types.h"

#include <string>

class CDoc;
class CImageView;

class ILibrarianAppLink
{
public:
    virtual ~ILibrarianAppLink() = default;

    // Japanese messages and menus unless the program runs in English.
    virtual bool IsEnglish() const = 0;
    // The application-wide commands; true when handled.
    virtual bool OnAppCommand(UINT id) = 0;
    virtual CImageView* GetImageView() const = 0;
    // Opens a librarian file as a document (or brings its open document forward).
    virtual bool OpenFile(const std::string& path) = 0;
    // Close, Save and Save As of a file document.
    virtual void OnDocumentCommand(CDoc* document, UINT id) = 0;
    virtual void CloseDocument(CDoc* document) = 0;
    // Offers every modified file for saving: false when the user cancelled or a save failed.
    virtual bool SaveAllModified() = 0;
};

// The running application object's link; null while none runs (tests of single windows).
ILibrarianAppLink* GetLibrarianAppLink();
