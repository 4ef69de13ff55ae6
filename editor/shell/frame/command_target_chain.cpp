/*
 * Keeps an ordered set of command targets it does not own, each held at most once, and asks them
 * from the last added to the first. Commands and menu updates stop at the first link that answers;
 * idle work goes to every link.
 */
#include "editor/shell/frame/command_target_chain.h"

#include <algorithm>

void TCommandTargetChain::Add(MCommandTarget* target) {
    if (target != nullptr && !Contains(target))
        fTargets.push_back(target);
}

void TCommandTargetChain::Remove(MCommandTarget* target) {
    fTargets.erase(std::remove(fTargets.begin(), fTargets.end(), target), fTargets.end());
}

bool TCommandTargetChain::Contains(const MCommandTarget* target) const {
    return std::find(fTargets.begin(), fTargets.end(), target) != fTargets.end();
}

bool TCommandTargetChain::DoMenuCommand(unsigned id) {
    // A copy: a command may make a link leave the chain.
    std::vector<MCommandTarget*> targets(fTargets.rbegin(), fTargets.rend());
    // Contains is checked again, so a link removed by an earlier link's command is never called.
    for (MCommandTarget* target : targets)
        if (Contains(target) && target->DoMenuCommand(id))
            return true;
    return false;
}

bool TCommandTargetChain::UpdateMenuCommand(unsigned id, CCmdUI* cmdUI) {
    for (auto it = fTargets.rbegin(); it != fTargets.rend(); ++it)
        if ((*it)->UpdateMenuCommand(id, cmdUI))
            return true;
    return false;
}

bool TCommandTargetChain::DoIdle(long count) {
    bool more = false;
    std::vector<MCommandTarget*> targets(fTargets.rbegin(), fTargets.rend());
    for (MCommandTarget* target : targets)
        if (Contains(target))
            more = target->DoIdle(count) || more;
    return more;
}
