#pragma once
// TListContext: DIR, MENU, UL, OL and DL. Read, it makes the paragraphs of its items list items
// with their list data (list type, item kind, nesting level); written, it writes the list tags
// around them. TListItemContext writes the start tag of one item.

#include "editor/model/contexts/block_context.h"

// List data: byte 0 the list type, byte 1 the item kind, byte 2 the nesting level.
enum : int32_t { kULType = 1, kDirType = 2, kMenuType = 3, kOLType = 4, kDLType = 6 };
enum : int32_t { kFurtherParagraphItem = 0, kNumberedItem = 4, kTermItem = 5, kDefinitionItem = 6 };
inline int32_t ListTypeOf(int32_t listData) { return listData & 0xFF; }
inline int32_t ItemKindOf(int32_t listData) { return (listData >> 8) & 0xFF; }
inline int32_t ListLevelOf(int32_t listData) { return (listData >> 16) & 0xFF; }
// The deepest list level a text holds; a list nested deeper is kept as written.
constexpr int32_t kDeepestListLevel = 19;
// The list tag a list type is written with.
int16_t ListTagOfType(int32_t type);

class TListContext : public TBlockContext {
public:
    // code: 43 to 47.
    TListContext(int16_t code, TBodyContext* body, int32_t level);

    int GetDepth() override { return fDepth; }
    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    TObject* Flush() override;
    void WriteStartTag(THTMLWriter& writer, int32_t alignment) override;
    void WriteEndTag(THTMLWriter& writer) override;
    // Written on the start tag; the caller keeps them.
    void SetTagAttributes(const TAttributeBundle* attributes) { fTagAttributes = attributes; }

protected:
    // The builder's list data, with the item kind given.
    void SetItemKind(int32_t kind);
    bool HasItemContent() const;

    int32_t fSavedListData = 0;
    int32_t fListData = 0;
    int32_t fDepth = 0;
    int fTextSeen = 0;
    long fItemStart = 0;  // the builder's position where the current item began
    const TAttributeBundle* fTagAttributes = nullptr;
};

class TListItemContext : public TListContext {
public:
    TListItemContext(int32_t level, int32_t listData);
    int IsListItem() const override { return 1; }
    void WriteStartTag(THTMLWriter& writer, int32_t alignment) override;
    void WriteEndTag(THTMLWriter& writer) override;

private:
    int32_t fAlignment = 1;
};
