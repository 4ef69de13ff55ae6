#pragma once
// The chain of command targets the main frame asks before its own commands: each link may
// perform a command, set the state of its menu item or button, and do idle work. The text
// elements of the focused page join it, so the frame routes to them without knowing them.

#include <vector>

class CCmdUI;

class MCommandTarget {
public:
    virtual ~MCommandTarget() = default;
    // Whether the target performed the command.
    virtual bool DoMenuCommand(unsigned id) = 0;
    // Whether the target set the item's state through cmdUI.
    virtual bool UpdateMenuCommand(unsigned id, CCmdUI* cmdUI) = 0;
    // Idle work; answers whether more remains. count is 0 the first time after a message.
    virtual bool DoIdle(long count) { return false; }
};

// The links in the order they are asked, the last added first (the most specific target).
// The chain does not own its links; a link leaves it before it ends.
class TCommandTargetChain {
public:
    void Add(MCommandTarget* target);
    void Remove(MCommandTarget* target);
    bool Contains(const MCommandTarget* target) const;

    // The first link that performs the command; false when none does.
    bool DoMenuCommand(unsigned id);
    bool UpdateMenuCommand(unsigned id, CCmdUI* cmdUI);
    // Every link's idle work; whether any has more to do.
    bool DoIdle(long count);

private:
    std::vector<MCommandTarget*> fTargets;
};
