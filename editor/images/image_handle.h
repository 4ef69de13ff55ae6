#pragma once
// What the foundation holds of a decoded image: a handle it can copy and test for emptiness.
// The image classes themselves belong to the image subsystem.

class TAbstractImageHandle {
public:
    virtual ~TAbstractImageHandle() = default;
    // A new handle over the same image.
    virtual TAbstractImageHandle* Clone() const = 0;
    // 1 for a handle that stands for no image.
    virtual int IsEmpty() const = 0;
};
