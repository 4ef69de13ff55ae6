#pragma once
// What the filters' fuzz entries share: decoding an input through one named filter, with
// predictor or fax parameters taken from the input's first bytes for the filters that have them.

#include <stddef.h>
#include <stdint.h>

#include "doclib/support/filters/filter_chain.h"
#include "doclib/tests/fuzz_session.h"
#include "qk_atoms.h"

namespace filter_fuzz {

// The parameter bytes before a predictor filter's data:
//   0: low 4 bits the Predictor (0 none at all, then 1, 2, 10 .. 15, and values no decoder
//      knows), high 4 bits the upper bits of Columns;
//   1: low 3 bits Colors, bit 7 EarlyChange 0;
//   2: low 3 bits the BitsPerComponent (1, 2, 4, 8, 16 and unsupported ones);
//   3: the lower 8 bits of Columns.
constexpr size_t kPredictorHeader = 4;

inline ObxObj PredictorParams(ObxDoc* doc, const uint8_t* header) {
  static const int32_t kPredictors[16] = {0, 1, 2, 10, 11, 12, 13, 14, 15, 3, 9, 16, -1, 255, 2, 12};
  static const int32_t kBits[8] = {1, 2, 4, 8, 16, 3, 0, 32};
  int32_t predictor = kPredictors[header[0] & 15];
  if (predictor == 0) return ObxNewNull();
  ObxObj params = ObxNewDict(doc, 0, 5);
  auto put = [&](const char* key, int32_t value) { ObxDictPut(params, QKAtomFromString(key), ObxNewInteger(doc, 0, value)); };
  put("Predictor", predictor);
  put("Colors", header[1] & 7);
  put("BitsPerComponent", kBits[header[2] & 7]);
  put("Columns", (header[0] >> 4) << 8 | header[3]);
  if (header[1] & 0x80) put("EarlyChange", 0);
  return params;
}

// The parameter bytes before the CCITT fax filter's data:
//   0: K as a signed byte;
//   1: bit 0 EndOfLine, 1 EncodedByteAlign, 2 BlackIs1, 3 EndOfBlock false, 4 Uncompressed;
//   2, 3: Columns, big-endian (0 for the default);
//   4: Rows.
constexpr size_t kFaxHeader = 5;

inline ObxObj FaxParams(ObxDoc* doc, const uint8_t* header) {
  ObxObj params = ObxNewDict(doc, 0, 8);
  auto put = [&](const char* key, int32_t value) { ObxDictPut(params, QKAtomFromString(key), ObxNewInteger(doc, 0, value)); };
  auto flag = [&](const char* key, bool value) { ObxDictPut(params, QKAtomFromString(key), ObxNewBoolean(doc, 0, value)); };
  put("K", static_cast<int8_t>(header[0]));
  flag("EndOfLine", header[1] & 1);
  flag("EncodedByteAlign", header[1] & 2);
  flag("BlackIs1", header[1] & 4);
  flag("EndOfBlock", !(header[1] & 8));
  flag("Uncompressed", header[1] & 16);
  if (int32_t columns = header[2] << 8 | header[3]) put("Columns", columns);
  put("Rows", header[4]);
  return params;
}

// How an entry's parameters come from the first bytes of its input.
enum class Header { kNone, kPredictor, kFax };

// Decodes the bytes (after the parameter bytes of the header) through the filter to the end.
inline int DecodeAll(const char* filter, Header kind, const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    uint8_t header[kFaxHeader > kPredictorHeader ? kFaxHeader : kPredictorHeader] = {};
    size_t want = kind == Header::kPredictor ? kPredictorHeader : kind == Header::kFax ? kFaxHeader : 0;
    size_t skip = size < want ? size : want;
    for (size_t i = 0; i < skip; i++) header[i] = data[i];
    ObxDoc* volatile doc = ObxDocCreate(0);
    QKStm* volatile base = nullptr;
    QK_TRY
      ObxObj params = kind == Header::kPredictor ? PredictorParams(doc, header)
                      : kind == Header::kFax     ? FaxParams(doc, header)
                                                 : ObxNewNull();
      base = QKMemStmRdOpen(data + skip, static_cast<int32_t>(size - skip));
      QKStm* top = ObxOpenFilterList(ObxNewName(nullptr, 0, QKAtomFromString(filter)), params, true, base);
      QKStm* below = base;
      base = nullptr;
      dorrick_fuzz::Drain(top ? top : below);
    QK_CATCH
      QKStmClose(base);
      ObxDocClose(doc);
      QK_RERAISE();
    QK_END_TRY
    ObxDocClose(doc);
  });
}

}  // namespace filter_fuzz
