/*
 * Maps filter names to indices and opens filters through four per-index tables: decode or encode,
 * each with and without parameters. ObxStreamOpenFilters and ObxStreamOpenFileFilters take the
 * filter list and parameters from a stream dictionary and hand them to ObxOpenFilterList. That
 * function stacks each filter on the one before it, starting at base. If any open raises, it
 * closes everything it stacked back down to base and passes the raise on.
 */
#include "doclib/support/filters/filter_chain.h"

#include "doclib/support/core/atom_names.h"
#include "doclib/support/filters/ascii_filters.h"
#include "doclib/support/filters/ccitt_fax_filter.h"
#include "doclib/support/filters/dct_filter.h"
#include "doclib/support/filters/flate_filter.h"
#include "doclib/support/filters/lzw_filter.h"
#include "doclib/support/filters/run_length_filter.h"
#include "doclib/support/io/stream.h"
#include "qk_exceptions.h"

// A filter can have a plain entry, a parameter entry, or both. In these tables, ASCIIHex and
// ASCII85 have only plain entries, and RunLength decodes plain but encodes with parameters.
QKFilterOpenProc gQKDecodeOpen[kQKFilterCount] = {QKAHxDecodeOpen, QKA85DecodeOpen, nullptr, QKRLDecodeOpen,
                                                  nullptr, nullptr, nullptr};
QKFilterOpenParamsProc gQKDecodeOpenParams[kQKFilterCount] = {nullptr, nullptr, QKLZWDecodeOpen, nullptr,
                                                              QKCCFDecodeOpen, QKDCTDecodeOpen, QKFlateDecodeOpen};
QKFilterOpenProc gQKEncodeOpen[kQKFilterCount] = {QKAHxEncodeOpen, QKA85EncodeOpen, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr};
QKFilterOpenParamsProc gQKEncodeOpenParams[kQKFilterCount] = {nullptr, nullptr, QKLZWEncodeOpen, QKRLEncodeOpen,
                                                              QKCCFEncodeOpen, QKDCTEncodeOpen, QKFlateEncodeOpen};

namespace {

// Each filter's full and abbreviated name.
const QKAtom kFilterNames[kQKFilterCount][2] = {
    {kQKAtomASCIIHexDecode, kQKAtomAHx}, {kQKAtomASCII85Decode, kQKAtomA85},
    {kQKAtomLZWDecode, kQKAtomLZW},      {kQKAtomRunLengthDecode, kQKAtomRL},
    {kQKAtomCCITTFaxDecode, kQKAtomCCF}, {kQKAtomDCTDecode, kQKAtomDCT},
    {kQKAtomFlateDecode, kQKAtomFl},
};

bool isNull(ObxObj o) { return ObxObjGetType(o) == ObxTypeNull; }

QKStm* openOne(ObxObj name, ObxObj params, bool decode, QKStm* below) {
  if (ObxObjGetType(name) != ObxTypeName) QKRaise(obxErrBadFilterName);
  // An unknown name raises inside ObxFilterIndex.
  int32_t index = ObxFilterIndex(ObxNameValue(name));
  QKFilterOpenProc plain = decode ? gQKDecodeOpen[index] : gQKEncodeOpen[index];
  QKFilterOpenParamsProc withParams = decode ? gQKDecodeOpenParams[index] : gQKEncodeOpenParams[index];
  // Parameters reach a filter only when it has a parameter entry. A filter with only a plain entry
  // silently ignores any parameters given to it.
  if (!isNull(params) && withParams) return withParams(below, params);
  if (plain) return plain(below);
  if (withParams == nullptr) QKRaise(obxErrBadFilterName);
  // A filter with only a parameter entry and no parameters still opens, receiving a fresh null.
  return withParams(below, ObxNewNull());
}

ObxObj dictOf(ObxObj dictOrStream) {
  return ObxObjGetType(dictOrStream) == ObxTypeStream ? ObxStreamDict(dictOrStream) : dictOrStream;
}

}  // namespace

int32_t ObxFilterIndex(QKAtom name) {
  for (int32_t i = 0; i < kQKFilterCount; i++) {
    // Each filter's full name and its abbreviation are both checked, in table order.
    for (QKAtom candidate : kFilterNames[i])
      if (candidate == name) return i;
  }
  QKRaise(obxErrBadFilterName);
}

QKStm* ObxOpenFilterList(ObxObj filters, ObxObj params, bool decode, QKStm* base) {
  // current is volatile so that the catch sees the last stream stacked before the raise.
  QKStm* volatile current = base;
  QK_TRY
    if (ObxObjGetType(filters) == ObxTypeArray) {
      int32_t n = ObxArrayLength(filters);
      bool arrayParams = ObxObjGetType(params) == ObxTypeArray;
      // A null from any open stops the loop, and the whole list then yields null.
      for (int32_t i = 0; i < n && current != nullptr; i++) {
        ObxObj p = ObxNewNull();
        // An array of parameters pairs with the filters by position. Filters past the end of a
        // shorter array get null.
        if (arrayParams && i < ObxArrayLength(params)) p = ObxArrayGet(params, i);
        else if (!isNull(params) && !arrayParams && n == 1) p = params;
        current = openOne(ObxArrayGet(filters, i), p, decode, current);
      }
    } else {
      current = openOne(filters, params, decode, current);
    }
  QK_CATCH
    if (current != nullptr && current != base) QKStmCloseUpTo(current, base);
    QK_RERAISE();
  QK_END_TRY
  return current;
}

QKStm* ObxStreamOpenFilters(ObxObj dictOrStream, ObxObj params, bool decode, QKStm* base) {
  ObxObj dict = dictOf(dictOrStream);
  ObxObj filters = ObxDictGet(dict, kQKAtomFilter);
  if (isNull(filters)) filters = ObxDictGet(dict, kQKAtomF);
  if (isNull(filters)) return base;
  // Parameters passed in by the caller take precedence over the dictionary's entries.
  if (isNull(params)) params = ObxDictGet(dict, decode ? kQKAtomDecodeParms : kQKAtomEncodeParms);
  // The DP abbreviation is consulted only when decoding.
  if (isNull(params) && decode) params = ObxDictGet(dict, kQKAtomDP);
  return ObxOpenFilterList(filters, params, decode, base);
}

QKStm* ObxStreamOpenFileFilters(ObxObj dictOrStream, ObxObj params, bool decode, QKStm* base) {
  ObxObj dict = dictOf(dictOrStream);
  // External-file entries have no abbreviated fallback.
  ObxObj filters = ObxDictGet(dict, kQKAtomFFilter);
  if (isNull(filters)) return base;
  if (isNull(params)) params = ObxDictGet(dict, decode ? kQKAtomFDecodeParms : kQKAtomFEncodeParms);
  return ObxOpenFilterList(filters, params, decode, base);
}
