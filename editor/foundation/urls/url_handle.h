#pragma once
// Counted handles on the URLs of the URL table. A handle points at a slot of the handle table,
// so a rename or move can re-point every handle of a URL at once by rewriting slots. Its
// serial number names the placeholder URL of a document that was never saved.

#include <cstdint>

#include "editor/foundation/urls/url.h"

class TURLHandle {
public:
    TURLHandle();
    // Texts of 2048 characters or more give an empty handle.
    TURLHandle(const char* text, TURL* parent);
    explicit TURLHandle(TURL* url);
    TURLHandle(const TURLHandle& other);
    ~TURLHandle();
    TURLHandle& operator=(const TURLHandle& other);

    int operator==(const TURLHandle& other) const;
    int operator!=(const TURLHandle& other) const { return !(*this == other); }

    // The URL in the slot (possibly the deleted mark); null for an empty handle.
    TURL* GetURL() const { return fSlot ? *fSlot : nullptr; }
    int32_t GetSerial() const { return fSerial; }
    TURL* const* GetSlot() const { return fSlot; }
    // Holds a URL that is neither gone nor this handle's placeholder.
    int IsValid() const;
    // Answers the new serial, or 0 when nothing changed.
    int32_t SetURL(TURL* url);
    // Gives an empty handle (a new document) its placeholder URL.
    void SetUnsetURL();
    void CheckNIL() const {}

    // The URL's answers; an empty or torn-down handle answers empty values.
    TToken GetAnchor() const;
    TToken GetFile() const;
    TToken GetTitle() const;
    TURL::ENodeType GetType() const;
    TURL::EMediaFormat GetMediaFormat() const;
    const char* GetAsFilename(int resolved = 1) const;
    const char* GetAsString(int resolved = 1) const;
    const char* GetRelativeTo(const TURLHandle& base) const;
    const char* GetRelativeTo(const TURL* base) const;
    // The file facts of the URL: 1 when the modification time stayed, 0 otherwise or when empty.
    int UpdateModDate() const;
    int CheckModDateCurrent() const;

    // The handle table.
    static TURL** AddToTable(TURL* url);
    static void IncrementURLRefCount(TURL* url);
    static void DecrementURLRefCount(TURL* url);
    static void ReplaceTableEntry(TURL* from, TURL* to);
    static void DeleteTableEntry(TURL* url);
    static void NukeTable();

    static const TURLHandle kEmpty;
    // Marks the slots of URLs that are gone.
    static TURL* const kDeletedURL;
    static constexpr unsigned long kSlotsPerBlock = 512;

private:
    void Release();
    // The URL of a live slot, null for an empty, deleted or torn-down one.
    TURL* LiveURL() const;

    TURL** fSlot;
    int32_t fSerial;
};

// The placeholder text of a document that was never saved.
constexpr const char* kUnsetURLFormat = "/___Unset_URL_%d___.html";
