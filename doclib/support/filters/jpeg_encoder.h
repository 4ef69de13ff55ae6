#pragma once
// The baseline JPEG encoder: takes an image row by row (8-bit samples, components interleaved
// per pixel) and writes SOI, APP14, DQT, SOF0, DHT, DRI, SOS, the Huffman-coded MCU rows with
// restart markers, and EOI. One number, the quality factor, sets the quantisation tables.

#include "doclib/support/filters/jpeg_codec.h"

// Takes coded bytes. Returns 0, or 1 when the target failed and 2 when it is full; the encoder
// fails on either.
typedef int32_t (*JpegWriteProc)(void* context, const uint8_t* data, int32_t count);

struct JpegEncodeSettings {
  int32_t width, height, components;
  int32_t quality;         // 16.16 fixed: a factor on the built-in tables, held to about 0.1 .. 1.4
  int32_t h[4], v[4];      // sampling factors, 1 to 4
  int32_t sampleCounts[2];  // how many of h and v were given (more than 4 is refused)
  int32_t colourTransform;  // 1 asks for RGB to YCbCr (3 components) or CMYK to YCCK (4)
};

// The settings of no parameters: quality about 0.38, sampling 1, the colour transform with 3
// components.
JpegEncodeSettings JpegEncodeDefaults(int32_t width, int32_t height, int32_t components);

struct JpegEncoder;

// Checks the settings and builds the tables. Null when the memory gives none or the settings
// are refused; *text (at least 96 bytes) then says why.
JpegEncoder* JpegEncoderNew(const JpegEncodeSettings* settings, JpegWriteProc write, void* writeContext,
                            const JpegMemory* memory, char* text);
void JpegEncoderFree(JpegEncoder* e);

// Takes image bytes, rows split anywhere. Returns how many it took: fewer than count when the
// image is complete (the rest is refused), -1 when encoding failed (JpegEncoderText says why;
// every later call fails too).
int32_t JpegEncoderWrite(JpegEncoder* e, const uint8_t* data, int32_t count);
// True once every row was taken and EOI written.
bool JpegEncoderComplete(const JpegEncoder* e);
const char* JpegEncoderText(const JpegEncoder* e);
