/*
 * Loads named resources into fresh nul-terminated copies owned by the caller. The built-in table
 * maps an index to a kind and a name. These are looked up in the resource module, either in the
 * list built by static QKLibraryResourceRegistration objects or through another module's exported
 * QKModuleFindResource. The external table maps an index to a name prefix looked up in ZYRORES.so,
 * next to the resource module's file.
 */
#include "doclib/support/core/resources.h"

#include <dlfcn.h>
#include <limits.h>
#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_resources.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/module.h"
#include "doclib/support/core/strings.h"

namespace {

struct QKResourceEntry {
  const char* kind;
  const char* name;
};

// A position in this table is the index QKLoadResource takes, so reordering entries changes what
// each index loads.
const QKResourceEntry kResources[] = {
    {"GLYPHDATA", "glyphPDFDocEncoding"},   {"GLYPHDATA", "glyphMacRomanString"},
    {"GLYPHDATA", "glyphMacExpertString"},  {"GLYPHDATA", "glyphEncodeString"},
    {"GLYPHDATA", "glyphStdEncodingString"}, {"GLYPHDATA", "glyphHostEncoding"},
    {"RCDATA", "Courier"},                  {"RCDATA", "Courier-Oblique"},
    {"RCDATA", "Courier-Bold"},             {"RCDATA", "Courier-BoldOblique"},
    {"RCDATA", "Helvetica"},                {"RCDATA", "Helvetica-Oblique"},
    {"RCDATA", "Helvetica-Bold"},           {"RCDATA", "Helvetica-BoldOblique"},
    {"RCDATA", "Times-Roman"},              {"RCDATA", "Times-Italic"},
    {"RCDATA", "Times-Bold"},               {"RCDATA", "Times-BoldItalic"},
    {"RCDATA", "Symbol"},                   {"RCDATA", "ZapfDingbats"},
    {"GLYPHRES", "glyphNameStringList"},    {"GLYPHRES", "hostExpertEncoding"},
    {"GLYPHRES", "pdfDocEncoding"},         {"TEXT", "psHeader"},
    {"RCDATA", "WXEEncInfo"},               {"GLYPHDATA", "glyphFullStdEncoding"},
    {"GLYPHDATA", "glyphExpertEncoding"},   {"PSPROCSET", "#1"},
    {"PSPROCSET", "#2"},                    {"PSPROCSET", "#3"},
    {"PSPROCSET", "#4"},                    {"PSPROCSET", "#5"},
    {"PSPROCSET", "#6"},                    {"PSPROCSET", "#7"},
    {"PSPROCSET", "#8"},                    {"PSPROCSET", "#9"},
    {"PSPROCSET", "#10"},                   {"PSPROCSET", "#11"},
    {"PSPROCSET", "#12"},                   {"PSPROCSET", "#13"},
    {"PSPROCSET", "#14"},                   {"PSPROCSET", "#101"},
    {"PSPROCSET", "#102"},
};

// ZYRORES names its resources by a prefix that the caller's suffix completes.
struct QKExternalResourceEntry {
  const char* kind;
  const char* namePrefix;
};

const QKExternalResourceEntry kExternalResources[] = {
    {"CMAPDATA", "CMAP_"}, {"CHARTYPEDATA", "CHARTYPE_"}, {"CHARRANGEDATA", "CHARRANGE_"},
    {"FONTPROPDATA", "OS2"}, {"TEXT", "CJKNormal"},       {"TEXT", "CJKBold"},
    {"TEXT", "CJKOblique"},
};

const QKLibraryResource* gLibraryResources;

typedef const void* (*FindResourceProc)(const char* kind, const char* name, int32_t* length);

// Null for a missing or empty resource, with outLength set only on success; the extra byte lets
// text resources be read as C strings.
char* CopyResource(const void* data, int32_t length, int32_t* outLength) {
  if (data == nullptr || length <= 0) return nullptr;
  auto* copy = static_cast<char*>(QKmalloc(size_t(length) + 1));
  if (copy == nullptr) return nullptr;
  memcpy(copy, data, size_t(length));
  copy[length] = '\0';
  if (outLength != nullptr) *outLength = length;
  return copy;
}

// The library's own resources are found directly; another module's through its export.
FindResourceProc FinderOf(void* module) {
  if (module == QKLibraryModule()) return QKModuleFindResource;
  // dlsym gives null when the module exports no finder, and both callers then treat the resource
  // as not found.
  return reinterpret_cast<FindResourceProc>(dlsym(module, "QKModuleFindResource"));
}

}  // namespace

// Each registration object goes to the front as it is constructed, so the one constructed last
// wins when two share a kind and name.
QKLibraryResourceRegistration::QKLibraryResourceRegistration(QKLibraryResource* resource) {
  resource->next = gLibraryResources;
  gLibraryResources = resource;
}

// Kind and name compare without regard to case; length is written only on a match.
const void* QKModuleFindResource(const char* kind, const char* name, int32_t* length) {
  for (const QKLibraryResource* r = gLibraryResources; r != nullptr; r = r->next) {
    if (QKstricmp(r->kind, kind) != 0 || QKstricmp(r->name, name) != 0) continue;
    if (length != nullptr) *length = r->length;
    return r->data;
  }
  return nullptr;
}

char* QKLoadResource(int32_t index, int32_t* length) {
  if (index < 0 || size_t(index) >= sizeof kResources / sizeof kResources[0]) QKRaise(genErrBadParm);
  FindResourceProc find = FinderOf(QKResourceModule());
  int32_t found = 0;
  const void* data = find != nullptr ? find(kResources[index].kind, kResources[index].name, &found) : nullptr;
  // A missing finder and a missing resource both raise, but a found resource of length 0 gives
  // null through CopyResource without raising.
  if (data == nullptr) QKRaise(genErrResourceLoadFailed);
  return CopyResource(data, found, length);
}

char* QKLoadExternalResource(const char* suffix, int32_t index, int32_t* length) {
  if (index < 0 || size_t(index) >= sizeof kExternalResources / sizeof kExternalResources[0]) return nullptr;
  char path[PATH_MAX];
  if (!QKModuleFileName(QKResourceModule(), path, sizeof path)) return nullptr;
  char* slash = strrchr(path, '/');
  // The library's name replaces everything after the last slash; with no slash the bare name goes
  // to dlopen, which then searches its usual paths.
  size_t folder = slash != nullptr ? size_t(slash - path + 1) : 0;
  static const char kLibraryName[] = "ZYRORES.so";
  if (folder + sizeof kLibraryName > sizeof path) return nullptr;
  memcpy(path + folder, kLibraryName, sizeof kLibraryName);
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  char name[256];
  // Index 0 with suffix "X" looks up "CMAP_X" of kind CMAPDATA; a null suffix leaves the bare
  // prefix.
  QKsprintf(name, sizeof name, "%s%s", kExternalResources[index].namePrefix, suffix != nullptr ? suffix : "");
  char* copy = nullptr;
  if (FindResourceProc find = FinderOf(library)) {
    // The length is set by the lookup, so the lookup runs before the length is read.
    int32_t found = 0;
    const void* data = find(kExternalResources[index].kind, name, &found);
    copy = CopyResource(data, found, length);
  }
  // The copy is made before dlclose because the found data lives in the library's image, which
  // closing may unmap.
  dlclose(library);
  return copy;
}
