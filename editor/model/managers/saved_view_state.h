#pragma once
// TSavedViewState keeps one view state of one manager, as its GetViewState gives it, so that a
// command can put the view back as it was before or after its action.

class TManagerElement;

class TSavedViewState {
public:
    // Throws kThrownMissingOrBadState for a null manager, before any state is asked for.
    explicit TSavedViewState(TManagerElement* manager);
    // Gives the state back through the manager's FreeViewState.
    ~TSavedViewState();
    TSavedViewState(const TSavedViewState&) = delete;
    TSavedViewState& operator=(const TSavedViewState&) = delete;

    // The state stays here, so it can be restored again.
    void Restore();

    TManagerElement* GetManager() const { return manager; }

private:
    TManagerElement* manager;
    void* state;
};
