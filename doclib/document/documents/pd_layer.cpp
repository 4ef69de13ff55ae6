#include "doclib/document/documents/pd_layer.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/objects/obx_layer.h"

namespace {

PDLayerState* gLayer;
bool gObjectLayerStarted;

constexpr uint32_t kPageCachePriority = 150;
constexpr uint32_t kType3CachePriority = 140;

// Page contents, thumbnails and Type 3 glyph caches belong to open documents; the layer
// gives back what they hold. No document caches any of them yet.
QKBool PDPageCachePurge(int32_t, void*) { return 0; }
QKBool PDType3CachePurge(int32_t, void*) { return 0; }

}  // namespace

void PDLayerInit() {
  if (gLayer != nullptr) return;
  QK_TRY
    gLayer = static_cast<PDLayerState*>(QKcallocOrRaise(1, sizeof(PDLayerState)));
    gLayer->inlineImageSwitch = 1;
    gLayer->openDocs = QKArrayNewEx(sizeof(void*), 0, 16);
    ObxLayerInit(kPDObjectBudget);
    gObjectLayerStarted = true;
    QKRegisterPurgeProc(PDPageCachePurge, nullptr, kPageCachePriority);
    QKRegisterPurgeProc(PDType3CachePurge, nullptr, kType3CachePriority);
  QK_CATCH
    QKErrorCode code = QK_ERROR_CODE;
    QK_TRY
      PDLayerTerm();
    QK_CATCH
    QK_END_TRY
    QKRaise(code);
  QK_END_TRY
}

void PDLayerTerm() {
  if (gLayer == nullptr) return;
  QKUnregisterPurgeProc(PDPageCachePurge, nullptr);
  QKUnregisterPurgeProc(PDType3CachePurge, nullptr);
  QKArrayDestroy(gLayer->openDocs);
  if (gObjectLayerStarted) ObxLayerTerm();
  gObjectLayerStarted = false;
  QKfree(gLayer);
  gLayer = nullptr;
}

PDLayerState* PDGetLayerState() { return gLayer; }
