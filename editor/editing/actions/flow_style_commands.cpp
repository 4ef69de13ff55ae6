#include "editor/editing/actions/flow_style_commands.h"

#include "editor/editing/actions/attribute_actions.h"
#include "editor/editing/actions/link_actions.h"
#include "editor/editing/actions/style_actions.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/model/html/attribute_bundle.h"

TCommandAction* DoFlowStyleCommand(TEditTextElement* element, long code, const TRangeSpecifier& range,
                                   intptr_t argument) {
    const long group = code >> 16, item = code & 0xFFFF;
    if (group == 1003 && item >= 1 && item <= 3)
        return new TAlignmentStyleAction(element, code, range);
    if (code == kMakeLinkCommand) {
        const auto* url = reinterpret_cast<const TURLHandle*>(argument);
        return new TCreateLinkAction(element, url ? *url : TURLHandle(), range);
    }
    if (code == kLinkTargetCommand) {
        // The same target as now changes nothing: a null action.
        TCommandAction* retarget = MakeLinkTargetAction(element, reinterpret_cast<const char*>(argument), range);
        return retarget ? retarget : new TNullCommandAction;
    }
    auto* bundle = reinterpret_cast<TAttributeBundle*>(argument);
    if (code == kChangeAttributesCommand)
        return new TChangeAttributeAction(element, bundle, code);
    if (group == 1005 && item >= 8 && item <= 20 && (item - 8) % 3 == 0)
        return new TChangeColorAttributeAction(element, bundle, code);
    return nullptr;
}
