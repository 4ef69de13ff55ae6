#pragma once
// TTextBuilder: appends characters at the end of an empty structure text while a page is read
// and writes its character and paragraph runs directly, one run per stretch of equal format.

#include <cstdint>

#include "editor/model/text/char_style.h"
#include "editor/model/text/para_style.h"

class TAttribute;
class TAttributeBundle;
class TColorEntry;
class TElementMark;
class TGraphicElement;
class TRunArray;
class TStructureText;

class TTextBuilder {
public:
    TTextBuilder(TStructureText* text, const TStyleRefPair& chars, const TStyleRefPair& para);
    ~TTextBuilder();
    TTextBuilder(const TTextBuilder&) = delete;
    TTextBuilder& operator=(const TTextBuilder&) = delete;

    // Deletes the text still held and takes text, emptied, with the formats of chars and para.
    void Reset(TStructureText* text, const TStyleRefPair& chars, const TStyleRefPair& para);
    // Closes the runs so that they cover the text and its terminator.
    void Finish();
    // The text, owned by the caller from now on.
    TStructureText* DetachText();

    // Answers what FlushParaRun answers after a separator.
    int AppendChar(unsigned short ch);
    // Bytes of the current script; with collapse on and raw off, white space collapses.
    void AppendText(const char* s, long n, int raw);
    void AppendWideText(const unsigned short* s, long n, int raw);
    void AppendElement(TGraphicElement* element);
    // The text's mark list takes the mark.
    void AppendMark(TElementMark* mark);
    int RemoveLastChar();
    void TerminateParagraph();

    void SetCharStyle(const TCharStyleValues& values, TAttributeBundle* link);
    void SetCharValues(const TCharStyleValues& values);
    void SetLinkBundle(TAttributeBundle* bundle);
    // The link of the characters appended next; NULL or empty without one.
    TAttributeBundle* GetLinkBundle() const { return Link(); }
    void ClearLink();
    void MergeLink(TAttributeBundle* attributes);
    void SetLinkAttribute(const TAttribute* attribute);
    void RemoveLinkAttribute(uint16_t id);
    void SetStyleBits(int32_t bits);
    void SetStyleBit(int32_t bits, int on);
    void ToggleStyleBits(int32_t bits);
    void SetFamily(int16_t family, TFont* font);
    void SetFontFamily(int16_t family);
    void SetPointSize(int16_t points);
    void SetColor(TColorEntry* colour);

    void SetParaValue(int32_t code, int32_t value) { fParaValues.SetValue(code, value); }
    void SetParaValues(const TParaStyleValues& values) { fParaValues = values; }
    void SetListData(int32_t value);
    // NULL removes the paragraph's own attributes; otherwise the bundle takes a.
    void SetParaAtts(TAttribute* a);
    // The attributes of the list tag the paragraphs stand in, a copy of which they carry like
    // their list data; NULL for none.
    void SetListAtts(const TAttributeBundle* list);

    const TCharStyleValues& GetCharValues() const { return fCharValues; }
    TParaStyleValues& GetParaValues() { return fParaValues; }
    void SetCollapseWhiteSpace(int on) { fCollapse = on; }
    int GetCollapseWhiteSpace() const { return fCollapse; }
    void SetFilter(int on) { fFilter = on; }
    long GetPosition() const { return fPosition; }
    // The text being built, still the builder's.
    TStructureText* GetText() const { return fText; }

private:
    void FlushCharRun();
    int FlushParaRun();
    // Before a change of character format.
    void CharFormatChanges() { FlushCharRun(); }
    TAttributeBundle* Link() const;
    TAttributeBundle* Para() const;
    // The bundle of ref, cloned first when shared.
    static TAttributeBundle* Writable(TCountedRef& ref);
    void AppendCollapsed(unsigned short c, int raw);

    TStructureText* fText = nullptr;
    TRunArray* fCharRuns = nullptr;
    TRunArray* fParaRuns = nullptr;
    long fPosition = 0;
    long fPendingChars = 0;
    long fPendingPara = 0;
    int fFinished = 0;
    TCharStyleValues fCharValues;
    TCountedRef fLink;
    int fCollapse = 0;
    int fFilter = 1;
    TParaStyleValues fParaValues;
    TCountedRef fParaBundle;
    TStyleRefPair fBase;
};
