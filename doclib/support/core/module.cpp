#include "doclib/support/core/module.h"

#include <dlfcn.h>
#include <link.h>
#include <string.h>
#include <unistd.h>

namespace {

QKModuleHandle gResourceModule;

}  // namespace

QKModuleHandle QKLibraryModule() {
  static QKModuleHandle self = [] {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&QKLibraryModule), &info) == 0) return QKModuleHandle(nullptr);
    // Already loaded: this only hands out its handle (and keeps it loaded, as the process does).
    return QKModuleHandle(dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD));
  }();
  // Linked into a program rather than loaded: the program is the module.
  return self != nullptr ? self : QKMainModule();
}

QKModuleHandle QKMainModule() {
  static QKModuleHandle main = dlopen(nullptr, RTLD_NOW);
  return main;
}

bool QKModuleFileName(QKModuleHandle module, char* buffer, int32_t size) {
  if (module == nullptr || buffer == nullptr || size < 1) return false;
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return false;
  if (map->l_name != nullptr && map->l_name[0] != '\0') {
    size_t length = strlen(map->l_name);
    if (length >= size_t(size)) return false;
    memcpy(buffer, map->l_name, length + 1);
    return true;
  }
  ssize_t length = readlink("/proc/self/exe", buffer, size_t(size));
  if (length < 0 || length >= size) return false;
  buffer[length] = '\0';
  return true;
}

QKModuleHandle QKResourceModule() { return gResourceModule != nullptr ? gResourceModule : QKLibraryModule(); }

void QKSetResourceModule(QKModuleHandle module) { gResourceModule = module; }
