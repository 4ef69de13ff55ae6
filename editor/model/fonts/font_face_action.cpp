/*
 * Builds the undoable font-face change for a range: the style change is marked as a family change,
 * and a new bundle holding a copied FACE attribute is merged into the runs' bundles.
 */
#include "editor/model/fonts/font_face_action.h"

#include "editor/foundation/text/string_utils.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/style_change.h"

TFontFaceAction::TFontFaceAction(THTMLElement* target, const unsigned short* name,
                                 const TRangeSpecifier& range)
    : TStyleAction(target, kFontFaceCommand, 0, kBundleOnly, 0, range) {
    // The face is carried by the bundle; the family follows its first name.
    Change()->fKind = kFamilyChange;
    auto* bundle = new TAttributeBundle;
    // A null name is stored as this empty string, so the FACE attribute always gets its own copied
    // string.
    static const unsigned short kNoName[] = {0};
    bundle->SetAttribute(kAttrFACE, kWideTextKind,
                         reinterpret_cast<intptr_t>(SStringUtils::Strdup(name ? name : kNoName)));
    // The bundle is merged into the runs' existing bundles rather than replacing them.
    SetBundle(bundle, kMergeChange);
}
