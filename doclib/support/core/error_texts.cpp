/*
 * Turns error codes into names and texts. System 12 holds texts registered at run time, and system
 * 13 maps operating-system numbers through the osNumber column. Every other system indexes a
 * built-in table by the code's index. QKGetErrorString only calls whatever procedure
 * QKSetErrorStringProc installed.
 */
#include "doclib/support/core/error_texts.h"

#include <stdio.h>
#include <string.h>

#include "doclib/support/core/error_tables.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/strings.h"

namespace {

constexpr uint32_t kRegisteredSystem = 12;
constexpr uint32_t kOsSystem = 13;
constexpr int32_t kRegisteredGrowth = 16;
const char kBadErrorCode[] = "Bad error code";

struct RegisteredTexts {
  int32_t count;
  int32_t capacity;
  char** texts;
};
RegisteredTexts gRegistered;
QKErrorStringProc gErrorStringProc;

// A null buffer gets the text itself; else it is cut to bufferSize - 1 bytes.
char* CopyText(const char* text, char* buffer, int32_t bufferSize) {
  // The caller then gets the stored text itself and must not write to it.
  if (buffer == nullptr) return const_cast<char*>(text);
  if (bufferSize <= 0) return buffer;
  size_t length = strlen(text);
  // A bufferSize of 5 with "Bad error code" leaves "Bad " and a terminating zero.
  if (length > size_t(bufferSize) - 1) length = size_t(bufferSize) - 1;
  memcpy(buffer, text, length);
  buffer[length] = '\0';
  return buffer;
}

// OS numbers are not row positions, so the rows are searched by osNumber.
const QKErrorTableRow* OsRow(uint32_t number) {
  const QKErrorTable* table = QKErrorTableOfSystem(kOsSystem);
  for (uint32_t i = 0; i < table->count; ++i)
    if (uint32_t(table->rows[i].osNumber) == number) return &table->rows[i];
  return nullptr;
}

char* OsText(uint32_t number, char* buffer, int32_t bufferSize) {
  if (const QKErrorTableRow* row = OsRow(number)) return CopyText(row->text, buffer, bufferSize);
  if (buffer == nullptr || bufferSize <= 0) return const_cast<char*>(kBadErrorCode);
  // A number with no row, say 9999, becomes "errno 9999.".
  snprintf(buffer, size_t(bufferSize), "errno %d.", int(number));
  return buffer;
}

}  // namespace

char* QKErrorTextProc(QKErrorCode code, char* buffer, int32_t bufferSize) {
  uint32_t system = QKErrorSystem(code);
  uint32_t index = QKErrorIndex(code);
  if (system == kRegisteredSystem) {
    // A null buffer gets the registered text itself, as for the tables, never an OS text.
    if (int32_t(index) < gRegistered.count) return CopyText(gRegistered.texts[index], buffer, bufferSize);
    // Indices past the registered count are read as OS numbers.
    return OsText(index, buffer, bufferSize);
  }
  if (system == kOsSystem) return OsText(index, buffer, bufferSize);
  const QKErrorTable* table = QKErrorTableOfSystem(system);
  if (table != nullptr && index < table->count) return CopyText(table->rows[index].text, buffer, bufferSize);
  if (buffer == nullptr) return const_cast<char*>(kBadErrorCode);
  return CopyText(kBadErrorCode, buffer, bufferSize);
}

const char* QKErrorCodeName(QKErrorCode code) {
  uint32_t system = QKErrorSystem(code);
  uint32_t index = QKErrorIndex(code);
  if (system == kOsSystem) {
    const QKErrorTableRow* row = OsRow(index);
    return row ? row->name : nullptr;
  }
  const QKErrorTable* table = QKErrorTableOfSystem(system);
  // System 12 has no table, so registered codes have no name.
  return table != nullptr && index < table->count ? table->rows[index].name : nullptr;
}

void QKSetErrorStringProc(QKErrorStringProc proc) { gErrorStringProc = proc; }

char* QKGetErrorString(QKErrorCode code, char* buffer, int32_t bufferSize) {
  if (gErrorStringProc == nullptr) {
    // With no procedure installed, the buffer is emptied and null is returned.
    if (buffer != nullptr && bufferSize > 0) buffer[0] = '\0';
    return nullptr;
  }
  return gErrorStringProc(code, buffer, bufferSize);
}

QKErrorCode QKRegisterErrorString(int16_t severity, const char* text) {
  // The text array grows 16 slots at a time.
  if (gRegistered.count == gRegistered.capacity) {
    int32_t capacity = gRegistered.capacity + kRegisteredGrowth;
    auto* texts = static_cast<char**>(QKreallocOrRaise(gRegistered.texts, size_t(capacity) * sizeof(char*)));
    gRegistered.texts = texts;
    gRegistered.capacity = capacity;
  }
  char* copy = QKstrdupOrRaise(text != nullptr ? text : "");
  int32_t index = gRegistered.count++;
  gRegistered.texts[index] = copy;
  // Severity 2 at index 2 gives 0x200C0002. A null text is stored as an empty copy.
  return QKErrorCode(uint32_t(severity) << 28 | kRegisteredSystem << 16 | uint32_t(index));
}
