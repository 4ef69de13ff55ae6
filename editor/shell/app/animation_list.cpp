/*
 * Keeps a process-wide list of registered elements in a function-local static and ticks them
 * round-robin through one shared index. Registration appends; unregistration removes the first
 * match.
 */
#include "editor/shell/app/animation_list.h"

#include <algorithm>
#include <vector>

#include "editor/model/elements/html_element.h"

namespace {

std::vector<THTMLElement*>& AnimationList() {
    static std::vector<THTMLElement*> list;
    return list;
}

size_t gAnimationIndex = 0;

}  // namespace

void RegisterAnimatedElement(THTMLElement* element) { AnimationList().push_back(element); }

void UnregisterAnimatedElement(THTMLElement* element) {
    std::vector<THTMLElement*>& list = AnimationList();
    auto found = std::find(list.begin(), list.end(), element);
    if (found != list.end())
        list.erase(found);
}

int GetAnimatedElementCount() { return int(AnimationList().size()); }

void AnimateNextElement() {
    std::vector<THTMLElement*>& list = AnimationList();
    if (gAnimationIndex < list.size()) {
        // With two elements the ticks go 0, 1, then one tick that only resets, and then the cycle
        // repeats.
        list[gAnimationIndex++]->Realize();
    } else {
        // This reset tick calls no Realize.
        gAnimationIndex = 0;
    }
}
