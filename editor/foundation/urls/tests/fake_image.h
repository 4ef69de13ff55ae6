#pragma once
// An image for the URL cache's tests: its content is one number, which a fresh picture hands
// over as a real image hands over its pixels.

#include "editor/images/image_handle.h"

class FakeImage : public TAbstractImageHandle {
public:
    explicit FakeImage(int inContent) : content(inContent) {}
    TAbstractImageHandle* Clone() const override { return new FakeImage(content); }
    int IsEqual(const TAbstractImageHandle& other) const override { return &other == this; }
    void Draw(TDrawingPort*, const TRect&) override {}
    int32_t GetWidth() const override { return 1; }
    int32_t GetHeight() const override { return 1; }
    int IsEmpty() const override { return 0; }
    void AddListener(MListener*) override {}
    void RemoveListener(MListener*) override {}
    void BroadcastChange() override {}
    int TakePicture(TAbstractImageHandle& fresh) override {
        content = static_cast<FakeImage&>(fresh).content;
        return 1;
    }

    int content;
};
