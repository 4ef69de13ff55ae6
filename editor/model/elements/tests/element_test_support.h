#pragma once
// Ports and elements for the element tests: a port that paints into a white memory bitmap and
// records what it is asked to repaint, and small concrete elements.

#include <string.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/elements/container_element.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/elements/tests/square_icons.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"
#include "platform/win32/device_context.h"

class TRecordingPort : public TDrawingPort {
public:
    TRecordingPort(int inWidth = 120, int inHeight = 120) : width(inWidth), height(inHeight) {
        memory.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    void GetPortSize(TPoint& size) override { size = TPoint(width, height); }
    void SetPortSize(const TPoint&) override {}
    void GetVisibleRect(TRect& rect) override { rect = TRect(0, 0, width, height); }
    void InvalidateRegion(const TRegion& region) override { invalid.Union(region); }
    void InvalidateRect(const TRect& rect) override { invalid.Union(TRegion(rect)); }
    int IsOffscreen() override { return 1; }
    int IsActive() override { return 1; }
    int InvertRect(const TRect& rect, int frameOnly) override {
        ++inversions;
        return TDrawingPort::InvertRect(rect, frameOnly);
    }

    uint32_t At(int x, int y) const { return memory.GetSurfaceImage().At(x, y); }
    int CountNotWhite() const {
        int n = 0;
        for (uint32_t p : memory.GetSurfaceImage().pixels)
            n += p != 0xFFFFFF;
        return n;
    }

    TRegion invalid{TRect::kEmpty};
    int inversions = 0;
    CDC memory;

private:
    int width, height;
    CBitmap bitmap;
};

// A graphic element of a given minimum and maximum size, put into a port through its container.
class TBoxElement : public TGraphicElement {
public:
    TBoxElement(uint8_t flags = 0, TPoint minimum = TPoint(10, 10), TPoint maximum = TPoint(10, 10))
        : TGraphicElement(flags), fMinimum(minimum), fMaximum(maximum) {}
    THTMLElement* Clone() const override { return new TBoxElement(*this); }
    void GetMinimumSize(TPoint& size) override { size = fMinimum; }
    void GetMaximumSize(TPoint& size) override { size = fMaximum; }
    void WriteTagStart(THTMLWriter& writer) override { writer.Write("<BOX", -1, 0); }
    TDrawingPort* GetDrawingPort() override { return port ? port : THTMLElement::GetDrawingPort(); }
    void SetPreferredSize(TPoint size) { fWidth = size.x, fHeight = size.y; }

    TDrawingPort* port = nullptr;

private:
    TPoint fMinimum, fMaximum;
};

// Children keep their own bounds; the container asks for nothing more.
class TStackElement : public THTMLContainerElement {
public:
    THTMLElement* Clone() const override { return new TStackElement(*this); }
    THTMLElement* CopyRange(const TRangeSpecifier&) override { return Clone(); }
    int32_t DeleteRange(TRangeSpecifier&) override { return 0; }
    void PointToRange(const TPoint&, TRangeSpecifier&) override {}
    void RangeToRect(const TRangeSpecifier&, TRect& rect) override { GetBounds(rect); }
    TRegion* RangeToRegion(const TRangeSpecifier&) override { return nullptr; }
    void LayoutChildren() override { ++layouts; }
    TDrawingPort* GetDrawingPort() override { return port; }

    TDrawingPort* port = nullptr;
    int layouts = 0;
};

// A writer over a memory stream, with the line end LF.
class TWriterFixture {
public:
    TWriterFixture() : stream(new TMemoryBuffer(256)), writer(&stream) { writer.SetLineEnd(kLineEndLF); }
    std::string Text() {
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        std::string text(memory->GetData(), size_t(memory->GetLength()));
        return text;
    }

    TOutputStream stream;
    THTMLWriter writer;
};

// The small elements of a page: icons from squares, writing into memory, bundles in a line.
class SimplePageElements : public testing::Test {
protected:
    // Texts take the default styles, whose fonts need the application.
    void SetUp() override {
        EnsureGuiApplication();
        TIconBitmapSource::Install(&icons);
    }
    void TearDown() override { TIconBitmapSource::Install(nullptr); }

    static std::string Written(THTMLElement& element, int lineEnd = kLineEndLF) {
        TWriterFixture out;
        out.writer.SetLineEnd(lineEnd);
        element.WriteElement(out.writer);
        return out.Text();
    }
    // Takes the attributes.
    static TAttributeBundle* Bundle(std::initializer_list<TAttribute*> attributes) {
        auto* bundle = new TAttributeBundle;
        for (TAttribute* a : attributes)
            bundle->Append(a);
        return bundle;
    }
    static TAttribute* Text(uint16_t id, const char* text) {
        auto* a = new TAttribute(id);
        a->SetText(text, kCopyText);
        return a;
    }

    TSixteenSquareIcons icons;
};
