#pragma once
// THeadContext: the HEAD of a page. It keeps what the editor understands (title, base URL, base
// target, character set) and every other head item as kept HTML, written back in order.

#include <cstdint>
#include <string>

#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/contexts/context.h"
#include "editor/model/html/tag_codes.h"

class TAttribute;
class THTMLWriter;
class TStringContext;

// Shown for a META naming a character set the script system does not know (alert 709); NULL
// shows none. Answers the previous one.
using TCharsetAlert = void (*)(const char* name);
TCharsetAlert SetCharsetAlert(TCharsetAlert alert);

// The string whose text a written page's generator META holds (empty without the resources).
constexpr unsigned long kGeneratorString = 640;

class THeadContext : public TContext {
public:
    explicit THeadContext(TContext* parent);
    ~THeadContext() override;

    void AddChild(TContext* child) override;
    void RemoveChild(TContext* child) override;
    int16_t GetTag() override { return kHeadTag; }
    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    // Writes what goes between "<HEAD>" and "</HEAD>".
    virtual void Write(THTMLWriter& writer);

    // The head was opened by a HEAD tag.
    void SetExplicit() { fImplicit = 0; }
    int IsImplicit() const { return fImplicit; }

    // A new 16-bit copy the caller deletes, or NULL without a title.
    unsigned short* GetTitleText() const;
    void SetTitle(const unsigned short* text);
    const TURLHandle& GetBaseURL() const { return fBaseURL; }
    // Takes the attribute (id TARGET) and deletes the old one.
    void SetBaseTarget(TAttribute* target);
    TAttribute* TakeBaseTarget();
    int CountItems() { return fItems.GetCount(); }
    TStringContext* GetItem(int index);

private:
    void AddItem(TStringContext* item);
    void SwitchCharset(const char* content);

    TObjectList fItems;
    TStringContext* fTitle;
    TStringContext* fOpenScript;
    TURLHandle fBaseURL;
    std::string fBaseHrefAsRead;  // written back as read: "/docs/" is no file URL on a server
    TAttribute* fBaseTarget;
    int fImplicit;
};
