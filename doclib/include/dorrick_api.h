#pragma once
/* What every published header of the library includes: the export and linkage marks. */

#ifdef __cplusplus
#define DORRICK_EXTERN_C extern "C"
#else
#define DORRICK_EXTERN_C extern
#endif

/* Marks one published function or data word; everything else stays hidden in the .so. */
#define DORRICK_API DORRICK_EXTERN_C __attribute__((visibility("default")))
