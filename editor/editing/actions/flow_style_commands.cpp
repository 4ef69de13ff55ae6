/*
 * Maps command codes that a text element does not handle to new actions. A code holds a group in
 * its high 16 bits and an item in its low 16 bits. Alignment, insertion, link and link-target
 * codes are matched first. For the remaining codes, the argument is taken as an attribute bundle.
 * Some codes yield a null action when nothing would change, and an unknown code yields null.
 */
#include "editor/editing/actions/flow_style_commands.h"

#include "editor/editing/actions/attribute_actions.h"
#include "editor/editing/actions/clipboard_actions.h"
#include "editor/editing/actions/link_actions.h"
#include "editor/editing/actions/style_actions.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/services/platform_probes.h"
#include "editor/model/elements/html_element.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/manager_element.h"

TCommandAction* DoFlowStyleCommand(TEditTextElement* element, long code, const TRangeSpecifier& range,
                                   intptr_t argument) {
    // For example, (1003 << 16) | 2 gives group 1003 and item 2.
    const long group = code >> 16, item = code & 0xFFFF;
    if (group == 1003 && item >= 1 && item <= 3) {
        // Paragraphs that all have the alignment already need no change.
        static const int32_t kAlignmentOfItem[] = {0, 1, 4, 2};
        if (element->GetAlignmentsInRange(range) == kAlignmentOfItem[item])
            return new TNullCommandAction;
        return new TAlignmentStyleAction(element, code, range);
    }
    if (code == kInsertObjectCommand || code == kInsertElementCommand) {
        auto* inserted = reinterpret_cast<THTMLElement*>(argument);
        if (!inserted)
            return nullptr;
        // Only object insertion sets BORDER 0, and only on an image.
        if (code == kInsertObjectCommand && inserted->IsImage())
            if (TAttributeBundle* attributes = inserted->GetAttributeBundle())
                attributes->SetAttribute(kAttrBORDER, kIntegerKind, 0);
        THTMLElement* manager = element->GetManager();
        // The content goes into the element's manager when it has one, else into the element
        // itself.
        return new TInsertCommandAction(manager ? manager : static_cast<THTMLElement*>(element), code, inserted);
    }
    if (code == kUnavailableTableCommand) {
        PlatformBeep(2);
        return new TNullCommandAction;
    }
    if (code == kMakeLinkCommand) {
        const auto* url = reinterpret_cast<const TURLHandle*>(argument);
        return new TCreateLinkAction(element, url ? *url : TURLHandle(), range);
    }
    if (code == kLinkTargetCommand) {
        // The same target as now changes nothing: a null action.
        TCommandAction* retarget = MakeLinkTargetAction(element, reinterpret_cast<const char*>(argument), range);
        return retarget ? retarget : new TNullCommandAction;
    }
    // A null bundle makes the TChangeAttributeAction constructors throw.
    auto* bundle = reinterpret_cast<TAttributeBundle*>(argument);
    if (code == kChangeAttributesCommand)
        return new TChangeAttributeAction(element, bundle, code);
    // Accepts items 8, 11, 14, 17 and 20, the five page colours.
    if (group == 1005 && item >= 8 && item <= 20 && (item - 8) % 3 == 0)
        return new TChangeColorAttributeAction(element, bundle, code);
    return nullptr;
}
