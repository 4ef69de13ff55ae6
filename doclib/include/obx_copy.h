#pragma once
/* Copying objects between documents: an object and everything it reaches, each source object
   once, cycles included; the caller may substitute or drop the indirect objects met. */

#include "obx_objects.h"

/* The substitute procedure's answers. */
#define kObxCopyNull 0         /* the reference becomes null */
#define kObxCopyNormally 1     /* copy it */
#define kObxCopyReplace 2      /* use *outReplacement and call patch for this place later */
#define kObxCopyReplaceOnly 3  /* use *outReplacement */

typedef struct ObxCopyProcs {
  /* For every indirect object met below the root; key is the dictionary key it was found under
     (0 in an array), index the position of its place in the container. */
  int32_t (*substitute)(void* clientData, ObxObj source, ObxObj sourceContainer, QKAtom key, int32_t index,
                        ObxObj* outReplacement);
  /* After an indirect object's copy was made. */
  void (*copied)(void* clientData, ObxObj source, ObxObj copy);
  /* After a copied container is complete, for each place substituted with kObxCopyReplace. */
  void (*patch)(void* clientData, ObxObj copiedContainer, ObxObj sourceContainer, QKAtom key, int32_t index);
} ObxCopyProcs;

/* The copy in the target document; procs may be null. */
DORRICK_API ObxObj ObxObjCopy(ObxObj obj, ObxDoc* target, const ObxCopyProcs* procs, void* clientData);
/* The copy with every indirect object below it replaced by null. */
DORRICK_API ObxObj ObxObjCopyNoRefs(ObxObj obj, ObxDoc* target);
