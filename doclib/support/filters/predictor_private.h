#pragma once
// The PNG and TIFF predictors of the Flate and LZW filters, run on each buffer of bytes.

#include "obx_objects.h"

struct QKPredictor;

// From the Predictor, Columns, Colors and BitsPerComponent of the parameters (a dictionary or
// null); null when the data passes unchanged (Predictor 1 or absent) or the values are not
// supported. Raises the object layer's type error for a value that is no number.
// bufferSize bounds the count of one encoding run.
QKPredictor* QKPredictorNew(ObxObj params, bool decode, int32_t bufferSize);
// True when the parameters ask for a predictor that QKPredictorNew does not make.
bool QKPredictorUnsupported(ObxObj params);
// Decoding works in place and the count shrinks by the PNG tag bytes; encoding points *data
// at the predictor's own buffer. False on a bad PNG tag.
bool QKPredictorRun(uint8_t** data, int32_t* count, QKPredictor* p);
void QKPredictorFree(QKPredictor* p);
