#pragma once
// What URL changes need of the shell's open documents; the shell installs the operations at
// start-up. Until then there are no open documents to tell.

class TToken;
class TURL;
class TURLHandle;

struct TOpenDocumentServices {
    // Every open document whose URL lies within the URL takes its path name anew from its URL.
    void (*UpdateOpenDocumentPaths)(TURL* url) = nullptr;
    // In open documents of the page, the anchor of the old name is now called by the new name.
    void (*RenameAnchorInOpenDocuments)(const TURLHandle& page, const TToken& oldName,
                                        const char* newName) = nullptr;
};
// Null members, or a default struct, take the operations away again.
void SetOpenDocumentServices(const TOpenDocumentServices& services);
const TOpenDocumentServices& GetOpenDocumentServices();
