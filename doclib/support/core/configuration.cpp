/*
 * Keeps the process's configuration as a pointer list of heap key/value entries, searched
 * linearly. Init must run before any Set and seeds two keys; Term frees the entries and the list.
 */
#include "doclib/support/core/configuration.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/ptr_list.h"

namespace {

struct ConfigurationEntry {
  QKAtom key;
  intptr_t value;
};

QKPtrList* gConfiguration;
const char kProductName[] = "Pentrel Development Kit";

ConfigurationEntry* Find(QKAtom key) {
  // Before Init or after Term nothing is found, so QKGetConfiguration gives -1.
  if (gConfiguration == nullptr) return nullptr;
  for (int32_t i = 0; i < gConfiguration->count; ++i) {
    auto* entry = static_cast<ConfigurationEntry*>(gConfiguration->items[i]);
    if (entry->key == key) return entry;
  }
  return nullptr;
}

}  // namespace

void QKConfigurationInit() {
  // A second start of the support layer (the tool-kit start beside a counted one) keeps the
  // table it has: making a new one would lose the old.
  if (gConfiguration != nullptr) return;
  gConfiguration = QKPtrListNew(5);
  QKSetConfiguration(QKConfigCanEdit, 1);
  // Only the pointer to the static name is stored, so Term frees the entry but not the text.
  QKSetConfiguration(QKConfigProduct, reinterpret_cast<intptr_t>(kProductName));
}

void QKConfigurationTerm() {
  if (gConfiguration == nullptr) return;
  for (int32_t i = 0; i < gConfiguration->count; ++i) QKfree(gConfiguration->items[i]);
  QKPtrListDestroy(gConfiguration);
  gConfiguration = nullptr;
}

void QKSetConfiguration(QKAtom key, intptr_t value) {
  if (gConfiguration == nullptr) QKRaise(genErrBadParm);
  if (ConfigurationEntry* entry = Find(key)) {
    entry->value = value;
    return;
  }
  // If the list cannot take the entry, the catch frees it.
  auto* entry = static_cast<ConfigurationEntry*>(QKmallocOrRaise(sizeof(ConfigurationEntry)));
  *entry = {key, value};
  QK_TRY
    QKPtrListInsert(gConfiguration, gConfiguration->count, entry);
  QK_CATCH
    QKfree(entry);
    QK_RERAISE();
  QK_END_TRY
}

intptr_t QKGetConfiguration(QKAtom key) {
  ConfigurationEntry* entry = Find(key);
  // -1 means absent, so a stored -1 reads the same as a missing key.
  return entry != nullptr ? entry->value : -1;
}
