// The matrices from a page's user space to its viewing space.
#include "doclib/include/pd_page.h"

#include "doclib/support/core/fixed_matrix.h"

// Moves the crop box's lower-left corner to the origin, then turns it by the page's rotation so
// the turned box also starts at the origin; other rotations, 0 included, get the shift alone.
void PDPageGetDefaultMatrix(PDPage page, FixedMatrix* outMatrix) {
  FixedRect crop;
  PDPageGetCropBox(page, &crop);
  int32_t rotate = PDPageGetRotate(page);
  FixedMatrix shift;
  FixedMatrixSet(&shift, fixedOne, 0, 0, fixedOne, -crop.left, -crop.bottom);
  Fixed width = crop.right - crop.left, height = crop.top - crop.bottom;
  FixedMatrix turn;
  switch (rotate) {
    case 90:
      // Shifted (x, y) becomes (y, width - x): with width 612, (0, 0) lands on (0, 612).
      FixedMatrixSet(&turn, 0, -fixedOne, fixedOne, 0, 0, width);
      break;
    case 180:
      FixedMatrixSet(&turn, -fixedOne, 0, 0, -fixedOne, width, height);
      break;
    case 270:
      FixedMatrixSet(&turn, 0, fixedOne, -fixedOne, 0, height, 0);
      break;
    default:
      *outMatrix = shift;
      return;
  }
  FixedMatrixConcat(outMatrix, &turn, &shift);
}

void PDPageGetFlippedMatrix(PDPage page, FixedMatrix* outMatrix) {
  FixedMatrix m;
  PDPageGetDefaultMatrix(page, &m);
  FixedRect crop, turned;
  PDPageGetCropBox(page, &crop);
  FixedMatrixTransformRect(&turned, &m, &crop);
  FixedMatrix flip;
  // Mirrors y about the turned crop box's top, so y counts down from the top edge.
  FixedMatrixSet(&flip, fixedOne, 0, 0, -fixedOne, 0, turned.top);
  FixedMatrixConcat(outMatrix, &flip, &m);
}
