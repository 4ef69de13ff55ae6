/*
 * Keeps the load warnings in one process-wide list, in the order added. A null path is stored as
 * empty text, and clearing empties the list.
 */
#include "site/Kernel/tree/load_warnings.h"

inline namespace brevane {

namespace {

std::vector<TLoadWarning>& Warnings() {
    static std::vector<TLoadWarning> warnings;
    return warnings;
}

}  // namespace

void AddLoadWarning(const char* path, ELoadWarning kind) { Warnings().push_back({path ? path : "", kind}); }

const std::vector<TLoadWarning>& GetLoadWarnings() { return Warnings(); }

void ClearLoadWarnings() { Warnings().clear(); }

}  // namespace brevane
