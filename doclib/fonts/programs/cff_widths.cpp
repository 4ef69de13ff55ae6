/*
 * Picks one font's default and nominal advance widths for the compact format's private dictionary.
 * CffConverterBuffersInit sets up the buffers once per conversion, and CffStartFont empties the
 * per-font ones and decides whether to optimise. CffAddGlyphWidth builds a histogram of distinct
 * widths. CffCharstringsSize then swaps the provisional 3-byte widths for the cost that
 * CffChooseWidths finds; CffChooseWidths also writes the chosen entries into the font's private
 * dictionary.
 */
#include "doclib/fonts/programs/cff_widths.h"

namespace {

// Initial size and growth step of the other working buffers.
constexpr int32_t kOtherBuffers[4][2] = {{48, 48}, {50, 100}, {150, 150}, {30, 100}};

}  // namespace

int32_t CffNumberSize(int32_t value) {
  if (value >= -107 && value <= 107) return 1;
  if (value >= -1131 && value <= 1131) return 2;
  return 3;
}

void CffConverterBuffersInit(CffConverter* converter, int32_t fontCount) {
  *converter = CffConverter{};
  CffBufferInit(&converter->charstrings, 25000, 10000);
  CffBufferInit(&converter->widthPlaces, 250, 50, sizeof(int32_t));
  CffBufferInit(&converter->histogram, 70, 150, sizeof(CffWidthEntry));
  for (int32_t i = 0; i < 4; ++i)
    CffBufferInit(&converter->other[i], kOtherBuffers[i][0], kOtherBuffers[i][1]);
  converter->fontCount = fontCount;
}

void CffConverterBuffersFree(CffConverter* converter) {
  CffBufferFree(&converter->charstrings);
  CffBufferFree(&converter->widthPlaces);
  CffBufferFree(&converter->histogram);
  for (CffBuffer& buffer : converter->other) CffBufferFree(&buffer);
}

void CffStartFont(CffConverter* converter, CffBuffer* privateDict, uint16_t glyphCount, const void* glyphs) {
  converter->privateDict = privateDict;
  converter->glyphCount = glyphCount;
  converter->glyphs = glyphs;
  converter->charstrings.count = 0;
  converter->widthPlaces.count = 0;
  converter->histogram.count = 0;
  // Only a one-font conversion optimises; otherwise the widths keep their 3-byte form and the
  // private dictionary gets no width entries.
  converter->optimiseWidths = converter->fontCount == 1;
  converter->defaultWidth = converter->nominalWidth = 0;
}

void CffAddGlyphWidth(CffConverter* converter, int16_t width) {
  CffBuffer* histogram = &converter->histogram;
  // A linear search over the distinct widths; a width not yet seen is appended with count 1.
  for (int32_t i = 0; i < histogram->count; ++i) {
    CffWidthEntry* entry = CffBufferElement<CffWidthEntry>(histogram, i);
    if (entry->width == width) {
      ++entry->count;
      return;
    }
  }
  *static_cast<CffWidthEntry*>(CffBufferExtend(histogram, 1)) = CffWidthEntry{width, 1, 0};
}

int32_t CffChooseWidths(CffConverter* converter) {
  const CffWidthEntry* w = CffBufferElement<CffWidthEntry>(&converter->histogram, 0);
  int32_t n = converter->histogram.count;
  int32_t best = 0, defaultWidth = 0, nominalWidth = 0;
  // With a single width, it becomes the default and every glyph omits its width, so the cost stays
  // 0.
  if (n == 1) {
    defaultWidth = w[0].width;
  } else {
    int32_t plain = 0;
    for (int32_t j = 0; j < n; ++j) plain += w[j].count * CffNumberSize(w[j].width);
    best = 32767;
    int32_t bestI = -1, bestK = -1;
    for (int32_t i = 0; i < n; ++i) {
      // This nominal puts w[i] at -107, so every width from w[i] to w[i] + 214 encodes in one
      // byte.
      int32_t nominal = w[i].width + 107;
      int32_t total = 0;
      for (int32_t j = 0; j < n; ++j) total += w[j].count * CffNumberSize(w[j].width - nominal);
      for (int32_t k = 0; k < n; ++k) {
        // Glyphs of the default width leave their width out.
        int32_t cost = total - w[k].count * CffNumberSize(nominal - w[k].width);
        if (cost < best) {
          best = cost;
          bestI = i;
          bestK = k;
        }
      }
    }
    // Reached when no pair costs under 32767, as with an empty histogram, whose plain cost is 0.
    if (bestI < 0) return plain;
    defaultWidth = w[bestK].width;
    nominalWidth = w[bestI].width + 107;
    // Each entry costs its number plus one operator byte, and a zero width is not written.
    // Example: widths 0 (100 glyphs) and 250 (1 glyph) choose nominal 357 and default 0, costing 1
    // byte of widths plus 3 of entry, against 102 plain.
    int32_t dictionary = (defaultWidth != 0 ? CffNumberSize(defaultWidth) + 1 : 0) +
                         (nominalWidth != 0 ? CffNumberSize(nominalWidth) + 1 : 0);
    // A tie keeps the plain form and writes nothing, leaving the widths set by CffStartFont at 0.
    if (best + dictionary >= plain) return plain;
  }
  converter->defaultWidth = defaultWidth;
  converter->nominalWidth = nominalWidth;
  CffBuffer* dict = converter->privateDict;
  if (defaultWidth != 0) {
    CffPutDictNumber(defaultWidth, dict);
    *static_cast<uint8_t*>(CffBufferExtend(dict, 1)) = kCffDefaultWidthX;
  }
  if (nominalWidth != 0) {
    CffPutDictNumber(nominalWidth, dict);
    *static_cast<uint8_t*>(CffBufferExtend(dict, 1)) = kCffNominalWidthX;
  }
  return best;
}

int32_t CffCharstringsSize(CffConverter* converter) {
  if (!converter->optimiseWidths) return converter->charstrings.count;
  // Each width place held 3 provisional bytes. Example: 30 bytes with 3 places and a chosen cost
  // of 6 give 30 - 9 + 6 = 27.
  return converter->charstrings.count - 3 * converter->widthPlaces.count + CffChooseWidths(converter);
}
