/*
 * The records a tree search reads, with its root test.
 */
#include "editor/model/elements/search_records.h"

#include "editor/model/managers/manager_element.h"

bool TSearchPosition::IsSearchRoot(TManagerElement* manager) const {
    return manager == root || manager->IsKind(ElementKind("root"));
}
