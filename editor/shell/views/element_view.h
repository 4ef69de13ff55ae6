#pragma once
// What the foundation uses of the shell's element views: their document and their command entries.

class CURLDoc;

class CElementView {
public:
    virtual ~CElementView() = default;
    // The document the view shows; null when it has none.
    virtual CURLDoc* GetURLDocument() const = 0;
    // Performs a kernel command code with an argument.
    virtual int DoKernelCommand(int code, int argument) = 0;
    // The state of a command.
    virtual int QueryCommand(int code) = 0;
};
