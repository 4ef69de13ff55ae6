#pragma once
// TSelectContext and TTextAreaContext: the options of a SELECT and the text of a TEXTAREA,
// read into the form field the forms subsystem makes. Tags that may not stand inside them are
// kept as unknown markup after the field, never dropped.

#include <memory>
#include <vector>

#include "editor/model/contexts/sub_context.h"

class TAttribute;
class TCheapText;
class TGapText;
class TGraphicElement;

// What both keep of the tags they cannot hold.
class TFormFieldContext : public TSubContext {
public:
    TFormFieldContext(int16_t tag, TBodyContext* body, TAttributeBundle* bundle);
    ~TFormFieldContext() override;

protected:
    // The tag at hand as written, kept for an unknown element after the field.
    void KeepTag(int isEnd);
    // Inserts the field (when made) and then the kept tags; restores whitespace collapsing.
    void InsertField(TGraphicElement* field);
    void SaveCollapse(int on);

    TAttributeBundle* fFieldBundle;  // owned until the field takes it
    std::vector<std::unique_ptr<TCheapText>> fKeptTags;

private:
    int32_t fSavedCollapse = 0;
};

class TSelectContext : public TFormFieldContext {
public:
    TSelectContext(TBodyContext* body, TAttributeBundle* bundle);
    ~TSelectContext() override;

    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    TObject* Flush() override;

private:
    std::unique_ptr<TGapText> fOptionText;
    int32_t fOptionCount = 0;
    int32_t fClosedOptions = 0;
    std::vector<TAttribute*> fValues;  // owned; null for an option without VALUE
    std::vector<int> fSelected;
};

class TTextAreaContext : public TFormFieldContext {
public:
    TTextAreaContext(TBodyContext* body, TAttributeBundle* bundle);
    ~TTextAreaContext() override;

    void Begin() override;
    // A tag inside the text is part of the text, as a browser shows it.
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void RawText(const char* text) override;
    TObject* Flush() override;

private:
    TCheapText* fText = nullptr;
};
