#pragma once
// The library's resources, named by index, and those of the separate resource library ZYRORES.

#include <stdint.h>

// A resource compiled into the library. The part that owns it adds it at load time through a
// static QKLibraryResourceRegistration.
struct QKLibraryResource {
  const char* kind;
  const char* name;
  const void* data;
  int32_t length;
  const QKLibraryResource* next;
};

struct QKLibraryResourceRegistration {
  explicit QKLibraryResourceRegistration(QKLibraryResource* resource);
};

// A new zero-terminated copy of resource `index` (library memory), its length through `length`;
// null when it is empty or the copy cannot be had. A resource the module lacks raises
// genErrResourceLoadFailed.
char* QKLoadResource(int32_t index, int32_t* length);
// The same from ZYRORES.so beside the resource module, the name being the entry's prefix and the
// suffix; null for every failure.
char* QKLoadExternalResource(const char* suffix, int32_t index, int32_t* length);
