/*
 * Casts the framework's application object to the link; the result is null when no application
 * object exists or it does not implement the link.
 */
#include "librarian/app/LibrarianAppLink.h"

#include "platform/WinApp.h"

ILibrarianAppLink* GetLibrarianAppLink() { return dynamic_cast<ILibrarianAppLink*>(AfxGetApp()); }
