#pragma once
// TRawBlockContext: a SCRIPT or STYLE whose text is read as written up to the matching end tag.
// In the body the whole construct becomes one unknown element; in the head it stays one item.
// Either way it is written back unchanged.

#include "editor/model/contexts/string_context.h"

class TBodyContext;

class TRawBlockContext : public TStringContext {
public:
    // name: the tag name as written; code: its tag code (-1 for a name outside the tag table);
    // body: where the element goes, NULL for a head item.
    TRawBlockContext(TBodyContext* body, int16_t code, const char* name, const char* attributeText);

    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;

private:
    // Appends the end tag and pops the context; in the body it becomes an element and goes.
    void Finish(const char* endName);

    TBodyContext* fBody;
    char fName[16];
};
