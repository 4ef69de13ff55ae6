// Destinations: made from a page and a fit kind, read back, and resolved by name.
#include "doclib/include/pd_dest.h"

#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/guarded_calls.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/linear/linear_reading.h"
#include "doclib/support/objects/obx_values.h"

namespace {

Fixed Smaller(Fixed a, Fixed b) { return a < b ? a : b; }
Fixed Larger(Fixed a, Fixed b) { return a > b ? a : b; }

// The corner that is the upper left as the page is shown: its x and y, and the one coordinate
// FitH (y) and FitV (x) take.
struct Corner {
  Fixed x, y, across, down;
};

// The rectangle is first put in order, so either ordering of left/right and top/bottom gives the
// same corner. For left 10.4, top 700.5, right 300.6, bottom 100.2: at 0 the corner is (10.4,
// 700.5), FitH takes 700.5 and FitV 10.4; at 90 it is (10.4, 100.2), FitH takes 10.4 and FitV
// 100.2.
Corner CornerOf(const FixedRect* r, int32_t rotate) {
  Fixed minX = Smaller(r->left, r->right), maxX = Larger(r->left, r->right);
  Fixed minY = Smaller(r->top, r->bottom), maxY = Larger(r->top, r->bottom);
  switch (rotate) {
    case 0:
      return {minX, maxY, maxY, minX};
    case 90:
      return {minX, minY, minX, minY};
    case 180:
      return {maxX, minY, minY, maxX};
    case 270:
      return {maxX, maxY, maxX, maxY};
    // Any rotation other than 0, 90, 180 or 270 gives zeros.
    default:
      return {0, 0, 0, 0};
  }
}

ObxObj Coordinate(ObxDoc* doc, Fixed value) {
  // An unknown value is written as null; any other is rounded to a whole unit, e.g. 700.5 becomes
  // 701 and 10.4 becomes 10.
  return value == PDViewDestUnknown ? ObxNewNull() : ObxNewInteger(doc, 0, PDRoundToUnit(value));
}

// The parameter count of the fit kind; -1 for a name that is none.
int32_t ParameterCount(QKAtom fit) {
  switch (fit) {
    case kQKAtomFit:
    case kQKAtomFitB:
      return 0;
    case kQKAtomFitH:
    case kQKAtomFitV:
    case kQKAtomFitBH:
    case kQKAtomFitBV:
      return 1;
    case kQKAtomXYZ:
      return 3;
    case kQKAtomFitR:
      return 4;
    default:
      return -1;
  }
}

// A number element read as Fixed; null leaves the value as it is.
void ReadNumber(ObxObj array, int32_t index, Fixed* out) {
  ObxObj value = ObxArrayGet(array, index);
  // A null element keeps the value the caller preset, PDViewDestUnknown in PDViewDestGetAttr.
  if (ObxObjGetType(value) != ObxTypeNull) *out = ObxFixedValue(value);
}

void LookUp(ObxObj tree, const char* key, int32_t length, ObxObj* out) { *out = PDNameTreeLookup(tree, key, length); }

}  // namespace

PDViewDest PDViewDestCreate(PDDoc doc, PDPage page, QKAtom fitType, const FixedRect* destRect, Fixed zoom) {
  // The permission check and the fit check both come before any array is made, so a refused call
  // leaves nothing behind.
  PDDocCheckPermission(doc, pdPermEdit);
  int32_t parameters = ParameterCount(fitType);
  if (parameters < 0) QKRaise(pdErrBadAction);
  ObxDoc* obx = PDDocGetObxDoc(doc);
  const FixedRect none{0, 0, 0, 0};
  // A copy: the argument would be kept across the frame below.
  const FixedRect rect = destRect ? *destRect : none;
  Corner corner = CornerOf(&rect, PDPageGetRotate(page));
  // Room for six elements: the page, the fit kind and up to four parameters.
  ObxObj dest = ObxNewArray(obx, 0, 6);
  QK_TRY
    if (PDPageGetDoc(page) == doc)
      ObxArrayPut(dest, 0, PDPageGetObxObj(page));
    else
      ObxArrayPut(dest, 0, ObxNewInteger(obx, 0, PDPageGetNumber(page)));
    ObxArrayPut(dest, 1, ObxNewName(obx, 0, fitType));
    switch (fitType) {
      case kQKAtomXYZ:
        ObxArrayPut(dest, 2, Coordinate(obx, corner.x));
        ObxArrayPut(dest, 3, Coordinate(obx, corner.y));
        ObxArrayPut(dest, 4, zoom == PDViewDestUnknown ? ObxNewNull() : ObxNewFixed(obx, 0, zoom));
        break;
      case kQKAtomFitH:
      case kQKAtomFitBH:
        ObxArrayPut(dest, 2, Coordinate(obx, corner.across));
        break;
      case kQKAtomFitV:
      case kQKAtomFitBV:
        ObxArrayPut(dest, 2, Coordinate(obx, corner.down));
        break;
      case kQKAtomFitR: {
        // FitR writes left, bottom, right, top as given, rounded but not put in order: the example
        // rectangle gives 10 100 301 701.
        const Fixed sides[4] = {rect.left, rect.bottom, rect.right, rect.top};
        for (int32_t i = 0; i < 4; i++) ObxArrayPut(dest, 2 + i, ObxNewInteger(obx, 0, PDRoundToUnit(sides[i])));
        break;
      }
      default:
        break;
    }
    // The array is cut to the fit kind's length, e.g. 2 for Fit and 5 for XYZ.
    ObxArraySetLength(dest, 2 + parameters);
  QK_CATCH
    ObxObjDestroy(dest);
    QK_RERAISE();
  QK_END_TRY
  return dest;
}

void PDViewDestGetAttr(PDViewDest dest, int32_t* outPageNum, QKAtom* outFitType, FixedRect* outRect,
                       Fixed* outZoom) {
  // Anything other than an array raises pdErrBadAction.
  if (ObxObjGetType(dest) != ObxTypeArray) QKRaise(pdErrBadAction);
  ObxObj kind = ObxArrayGet(dest, 1);
  // An element 1 that is not a name is read as FitR.
  QKAtom fit = ObxObjGetType(kind) == ObxTypeName ? ObxNameValue(kind) : static_cast<QKAtom>(kQKAtomFitR);
  if (outFitType != nullptr) *outFitType = fit;
  if (outPageNum != nullptr) {
    ObxObj page = ObxArrayGet(dest, 0);
    int32_t type = ObxObjGetType(page);
    *outPageNum = type == ObxTypeNull ? 0 : type == ObxTypeInteger ? ObxIntegerValue(page) : PDPageNumFromObxObj(page);
  }
  // Every output starts as unknown; only the parameters of the fit kind replace it.
  FixedRect r{PDViewDestUnknown, PDViewDestUnknown, PDViewDestUnknown, PDViewDestUnknown};
  Fixed zoom = PDViewDestUnknown;
  switch (fit) {
    case kQKAtomXYZ:
      ReadNumber(dest, 2, &r.left);
      ReadNumber(dest, 3, &r.top);
      ReadNumber(dest, 4, &zoom);
      break;
    case kQKAtomFitH:
    case kQKAtomFitBH:
      ReadNumber(dest, 2, &r.top);
      break;
    case kQKAtomFitV:
    case kQKAtomFitBV:
      ReadNumber(dest, 2, &r.left);
      break;
    case kQKAtomFitR:
      ReadNumber(dest, 2, &r.left);
      ReadNumber(dest, 3, &r.bottom);
      ReadNumber(dest, 4, &r.right);
      ReadNumber(dest, 5, &r.top);
      // Top and bottom are swapped so top is never below bottom; left and right are kept as
      // stored, even when left is larger.
      if (r.top < r.bottom) {
        Fixed top = r.top;
        r.top = r.bottom;
        r.bottom = top;
      }
      break;
    default:
      break;
  }
  if (outRect != nullptr) *outRect = r;
  if (outZoom != nullptr) *outZoom = zoom;
}

QKBool PDViewDestIsValid(ObxObj obj) {
  // A raise inside the check makes the answer 0.
  return PDAnswerOr<QKBool>(0, [&] {
    if (ObxObjGetType(obj) != ObxTypeArray) return false;
    // A document still arriving fetches the page that the destination is likely to show; a
    // request that fails leaves the answer as it is.
    ObxObj page = ObxArrayGet(obj, 0);
    PDDoc doc = PDDocFromObxObj(obj);
    if (doc != nullptr && ObxObjIsIndirect(page))
      PDAnswerOr<bool>(false, [&] {
        PDLinearDataObjTouched(static_cast<PDLinearData*>(doc->linearized), page);
        return true;
      });
    int32_t type = ObxObjGetType(page);
    // Only a page object (dictionary) or a page number (integer) makes a valid destination; a null
    // page does not.
    return type == ObxTypeDict || type == ObxTypeInteger;
  });
}

ObxObj PDViewDestGetObxObj(PDViewDest dest) { return PDViewDestIsValid(dest) ? dest : ObxNewNull(); }

PDViewDest PDViewDestFromObxObj(ObxObj obj) {
  if (!PDViewDestIsValid(obj)) QKRaise(pdErrBadAction);
  return obj;
}

void PDViewDestDestroy(PDViewDest dest) {
  // A raise while destroying is caught and not passed on.
  QK_TRY
    ObxObjDestroy(dest);
  QK_CATCH
  QK_END_TRY
}

// A name is looked up in the catalog's Dests dictionary and a string in the Names Dests tree; any
// other object is returned as it came.
ObxObj PDViewDestResolve(ObxObj dest, PDDoc doc) {
  ObxObj found = dest;
  ObxObj catalog = PDDocGetCatalog(doc);
  if (ObxObjGetType(dest) == ObxTypeName) {
    ObxObj dests = ObxDictGet(catalog, kQKAtomDests);
    // Without a Dests dictionary a name resolves to null.
    if (ObxObjGetType(dests) != ObxTypeDict) return ObxNewNull();
    found = ObxDictGet(dests, ObxNameValue(dest));
  } else if (ObxObjGetType(dest) == ObxTypeString) {
    ObxObj names = ObxDictGet(catalog, kQKAtomNames);
    // Without a Names dictionary, or a Dests entry in it, a string resolves to null.
    if (ObxObjGetType(names) != ObxTypeDict) return ObxNewNull();
    ObxObj root = ObxDictGet(names, kQKAtomDests);
    if (ObxObjGetType(root) != ObxTypeDict) return ObxNewNull();
    int32_t length = 0;
    const uint8_t* bytes = ObxStringValue(dest, &length);
    // The key is copied: a look-up may read objects that push the string's own bytes out.
    char* volatile key = static_cast<char*>(QKmallocOrRaise(static_cast<size_t>(length) + 1));
    memcpy(key, bytes, static_cast<size_t>(length));
    // The copied key is freed both when the look-up raises and when it returns.
    QK_TRY
      LookUp(root, key, length, &found);
    QK_CATCH
      QKfree(key);
      QK_RERAISE();
    QK_END_TRY
    QKfree(key);
  }
  // An entry that is a dictionary holds its destination under D, as in /Boxed << /D [...] >>.
  return ObxObjGetType(found) == ObxTypeDict ? ObxDictGet(found, kQKAtomD) : found;
}
