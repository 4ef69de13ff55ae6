#pragma once
// The site URL: the URL of the site tree. So far it holds what the URL table needs of it, the
// making and finding of site URLs; links, references and the tree come with the site tree.

#include "site/Kernel/url.h"

inline namespace brevane {

class BREVANE_API TSiteURL : public TURL {
public:
    // The URL of the text under the parent: the one in the URL table, else the new one, which
    // the table adopts. Never null; throws the long 7000 for a text of 2048 bytes or more.
    static TSiteURL* CreateURL(const char* text, TURL* parent);
    // The URL of the text when the table has it; makes nothing but the folders above it.
    static TSiteURL* GetURL(const char* text, TURL* parent);
    static void VerifyURLTable(int) {}

protected:
    TSiteURL(const char* text, TURL* parent) : TURL(text, parent) {}
    TURL* InternalCreateURL(const char* text, TURL* parent) override { return CreateURL(text, parent); }
};

}  // namespace brevane
