#pragma once
// The shell's register of open pages, as a root asks it: to forget a root that goes, whether the
// source and page forms of a root's document wait to be brought in step (presses are ignored and
// activation repaints while they do), and to bring every open page of a URL in step. The shell
// installs it; without one there is nothing to forget, wait for or bring in step.

class TRootManager;
class TURLHandle;

class TOpenPageRegistry {
public:
    virtual ~TOpenPageRegistry() = default;
    virtual void ForgetOpenPageRecord(TRootManager* root) = 0;
    virtual int IsOpenPageSyncPending(TRootManager* root) = 0;
    virtual void SyncOpenPagesWithURL(const TURLHandle& url) = 0;

    static TOpenPageRegistry* Get() { return Slot(); }
    static void Install(TOpenPageRegistry* registry) { Slot() = registry; }

private:
    static TOpenPageRegistry*& Slot() {
        static TOpenPageRegistry* installed = nullptr;
        return installed;
    }
};
