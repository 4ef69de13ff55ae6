/*
 * Applies the TIFF (Predictor 2) and PNG (10 to 15) predictors to a byte stream one buffer at a
 * time. QKPredictor keeps the position within the current row across calls. Decoding restores
 * samples in place. Encoding replaces them with differences, and PNG encoding writes its output,
 * with a tag byte before each row, into an area sized at creation. QKPredictorNew checks the
 * parameters through readParams and supported, and QKPredictorRun passes each buffer to runTiff or
 * runPng.
 */
#include "doclib/support/filters/predictor_private.h"

#include <stdlib.h>
#include <string.h>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/filters/filter_stream_private.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

struct QKPredictor {
  int32_t predictor;
  bool decode;
  int32_t colors;
  int32_t bitsPerComponent;
  int32_t columns;
  // Bytes per pixel, rounded up and at least 1; this is the distance back to the left neighbour.
  // For example, 3 colors of 8 bits give 3.
  int32_t pixelBytes;
  // Bytes per row, rounded up; for example, 10 one-bit columns give 2.
  int32_t rowBytes;
  int32_t rowPos;  // PNG: -1 while the next byte is a row's tag
  int32_t tag;
  // PNG rows (raw bytes), each with one pixel of zeros before it; TIFF: one sample per component.
  uint8_t* previous;
  uint8_t* row;
  int32_t sample;     // TIFF: index of the next sample in the row
  // For each component, the last sample of the current row (the raw sample when encoding). All are
  // zero at the start of each row.
  uint32_t* lastSample;
  uint8_t* out;       // PNG encoding output
  int32_t outSize;
};

namespace {

struct Params {
  int32_t predictor = 1, colors = 1, bitsPerComponent = 8, columns = 1;
};

Params readParams(ObxObj params) {
  Params p;
  if (ObxObjGetType(params) != ObxTypeDict) return p;
  p.predictor = QKFilterIntParam(params, kQKAtomPredictor, 1);
  p.colors = QKFilterIntParam(params, kQKAtomColors, 1);
  p.bitsPerComponent = QKFilterIntParam(params, kQKAtomBitsPerComponent, 8);
  p.columns = QKFilterIntParam(params, kQKAtomColumns, 1);
  return p;
}

bool supported(const Params& p) {
  bool png = p.predictor >= 10 && p.predictor <= 15;
  if (p.predictor != 2 && !png) return false;
  if (p.colors < 1 || p.bitsPerComponent < 1 || p.columns < 1) return false;
  // Rows beyond this size are no image any reader could hold.
  if (static_cast<int64_t>(p.colors) * p.bitsPerComponent * p.columns > (int64_t{1} << 28)) return false;
  // TIFF samples are unpacked within single bytes, so the width must divide 8.
  if (p.predictor == 2)
    return p.bitsPerComponent == 1 || p.bitsPerComponent == 2 || p.bitsPerComponent == 4 || p.bitsPerComponent == 8;
  return p.bitsPerComponent <= 16;
}

uint8_t paeth(int32_t a, int32_t b, int32_t c) {
  int32_t p = a + b - c;
  int32_t pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  // Ties favour left, then up.
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// The PNG prediction of one byte from its left, upper and upper-left neighbours.
uint8_t pngGuess(int32_t tag, int32_t left, int32_t up, int32_t upLeft) {
  switch (tag) {
    case 1: return static_cast<uint8_t>(left);
    case 2: return static_cast<uint8_t>(up);
    // Rounded down.
    case 3: return static_cast<uint8_t>((left + up) / 2);
    case 4: return paeth(left, up, upLeft);
    default: return 0;
  }
}

// The finished row becomes the upper row and the old upper buffer is reused. Its leading zero
// pixel stays zero because row bytes are written only from index back onward.
void endRow(QKPredictor* p) {
  uint8_t* t = p->previous;
  p->previous = p->row;
  p->row = t;
}

bool runPng(uint8_t** data, int32_t* count, QKPredictor* p) {
  const int32_t back = p->pixelBytes;
  uint8_t* in = *data;
  int32_t n = *count;
  // Decoding writes into the input. Tag bytes are read but not written, so o never passes i.
  uint8_t* out = p->decode ? in : p->out;
  int32_t o = 0;
  for (int32_t i = 0; i < n; i++) {
    // Each row starts with a tag byte. When decoding it is read, and a tag above 4 fails with the
    // count of bytes restored so far. When encoding it is written: Predictor 15 gives tag 1, and
    // 10 to 14 give tags 0 to 4.
    if (p->rowPos < 0) {
      if (p->decode) {
        p->tag = in[i];
        if (p->tag > 4) {
          *count = o;
          return false;
        }
        p->rowPos = 0;
        continue;
      }
      p->tag = p->predictor == 15 ? 1 : p->predictor - 10;
      out[o++] = static_cast<uint8_t>(p->tag);
      p->rowPos = 0;
    }
    // k skips the zero pixel, so the first pixel's left and upper-left neighbours read as 0, and
    // on the first row every upper neighbour does too.
    int32_t k = p->rowPos + back;
    uint8_t guess = pngGuess(p->tag, p->row[k - back], p->previous[k], p->previous[k - back]);
    if (p->decode) {
      p->row[k] = static_cast<uint8_t>(in[i] + guess);
      out[o++] = p->row[k];
    } else {
      p->row[k] = in[i];
      out[o++] = static_cast<uint8_t>(in[i] - guess);
    }
    if (++p->rowPos == p->rowBytes) {
      endRow(p);
      p->rowPos = -1;
    }
  }
  *data = out;
  *count = o;
  return true;
}

void runTiff(uint8_t* data, int32_t n, QKPredictor* p) {
  const int32_t bits = p->bitsPerComponent;
  const uint32_t mask = (1u << bits) - 1;
  const int32_t samples = p->columns * p->colors;
  for (int32_t i = 0; i < n; i++) {
    uint32_t byte = data[i];
    uint32_t result = byte;
    // Samples are taken most significant first. After the row's last sample, the remaining bits of
    // its last byte pass unchanged.
    for (int32_t shift = 8 - bits; shift >= 0 && p->sample < samples; shift -= bits) {
      int32_t component = p->sample % p->colors;
      uint32_t s = (byte >> shift) & mask;
      uint32_t v;
      if (p->decode) {
        v = (s + p->lastSample[component]) & mask;
        p->lastSample[component] = v;
      } else {
        v = (s - p->lastSample[component]) & mask;
        p->lastSample[component] = s;
      }
      result = (result & ~(mask << shift)) | (v << shift);
      p->sample++;
    }
    data[i] = static_cast<uint8_t>(result);
    // The differences restart from 0 on each row.
    if (++p->rowPos == p->rowBytes) {
      p->rowPos = 0;
      p->sample = 0;
      memset(p->lastSample, 0, sizeof(uint32_t) * p->colors);
    }
  }
}

}  // namespace

bool QKPredictorUnsupported(ObxObj params) {
  Params p = readParams(params);
  return p.predictor > 1 && !supported(p);
}

QKPredictor* QKPredictorNew(ObxObj params, bool decode, int32_t bufferSize) {
  Params v = readParams(params);
  if (!supported(v)) return nullptr;
  auto* p = static_cast<QKPredictor*>(QKcalloc(1, sizeof(QKPredictor)));
  if (p == nullptr) QKRaise(genErrNoMemory);
  p->predictor = v.predictor;
  p->decode = decode;
  p->colors = v.colors;
  p->bitsPerComponent = v.bitsPerComponent;
  p->columns = v.columns;
  p->pixelBytes = (v.bitsPerComponent * v.colors + 7) / 8;
  p->rowBytes = static_cast<int32_t>((static_cast<int64_t>(v.bitsPerComponent) * v.colors * v.columns + 7) / 8);
  bool failed = false;
  if (v.predictor == 2) {
    p->lastSample = static_cast<uint32_t*>(QKcalloc(v.colors, sizeof(uint32_t)));
    failed = p->lastSample == nullptr;
  } else {
    p->rowPos = -1;
    // Each buffer holds one zero pixel plus a row, rounded up to 4 bytes.
    size_t rowRoom = (static_cast<size_t>(p->pixelBytes) + p->rowBytes + 3) & ~size_t{3};
    p->previous = static_cast<uint8_t*>(QKcalloc(1, rowRoom));
    p->row = static_cast<uint8_t*>(QKcalloc(1, rowRoom));
    failed = p->previous == nullptr || p->row == nullptr;
    if (!decode && !failed) {
      // Room for bufferSize bytes plus one tag for each row they can start; QKPredictorRun refuses
      // counts that would not fit.
      p->outSize = bufferSize / p->rowBytes + bufferSize + 2;
      p->out = static_cast<uint8_t*>(QKmalloc(p->outSize));
      failed = p->out == nullptr;
    }
  }
  if (failed) {
    QKPredictorFree(p);
    QKRaise(genErrNoMemory);
  }
  return p;
}

bool QKPredictorRun(uint8_t** data, int32_t* count, QKPredictor* p) {
  // With no predictor, or nothing to run on, the data passes unchanged.
  if (p == nullptr || *count <= 0) return true;
  if (p->predictor == 2) {
    runTiff(*data, *count, p);
    return true;
  }
  // One encoding run must fit the output area sized at creation.
  if (!p->decode && *count > p->outSize - *count / p->rowBytes - 2) return false;
  return runPng(data, count, p);
}

void QKPredictorFree(QKPredictor* p) {
  if (p == nullptr) return;
  QKfree(p->previous);
  QKfree(p->row);
  QKfree(p->lastSample);
  QKfree(p->out);
  QKfree(p);
}
