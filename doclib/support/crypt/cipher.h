#pragma once
// Cipher objects: algorithm objects and key objects, the method chooser and RC4, the stream
// cipher under document encryption. Every call answers a status code, 0 for success.

#include <stddef.h>
#include <stdint.h>

enum : int32_t {
  kCipherOK = 0,
  kCipherInfoSetTwice = 512,
  kCipherMethod15 = 513,
  kCipherNotInitialised = 514,
  kCipherNoAlgorithm = 515,
  kCipherBadAlgorithmObject = 516,
  kCipherWrongKind = 517,
  kCipherNoMemory = 518,
  kCipherMethod1 = 519,
  kCipherMethodOther = 520,
  kCipherMethod3 = 521,
  kCipherMethod4 = 522,
  kCipherMethod5 = 524,
  kCipherMethod6 = 525,
  kCipherKeyInfoSetTwice = 526,
  kCipherMethod13 = 527,
  kCipherBadKeyLength = 528,
  kCipherKeyWithoutInfo = 529,
  kCipherBadKeyObject = 530,
  kCipherInfoTypeFailed = 531,
  kCipherMethod7 = 533,
  kCipherContextNotInitialised = 534,
  kCipherNotFound = 535,
  kCipherOutputTooSmall = 536,
  kCipherBadRandomObject = 539,
  kCipherAlgorithmInfoUnreadable = 541,
  kCipherKeyInfoUnreadable = 542,
  kCipherNoMethodFits = 545,
};

struct QKCipherAlgorithm;
struct QKCipherKey;
struct QKCipherHandler;

// Algorithm info type: adds its info to an object, makes the object's handler, reads it back.
struct QKAlgorithmInfoType {
  int32_t (*add)(QKCipherAlgorithm* algorithm, void* value);
  int32_t (*makeHandler)(QKCipherAlgorithm* algorithm, void* value);
  int32_t (*readBack)(QKCipherAlgorithm* algorithm, void** outValue);
};
// Key info type: sets its info on a key object, reads it back.
struct QKKeyInfoType {
  int32_t (*set)(QKCipherKey* key, void* value);
  int32_t (*readBack)(QKCipherKey* key, void** outValue);
};
typedef int32_t (*QKAlgorithmInfoProc)(const QKAlgorithmInfoType** outType);
typedef int32_t (*QKKeyInfoProc)(const QKKeyInfoType** outType);
// Called during long operations; nonzero stops them. The library's ciphers never call it.
typedef int32_t (*QKCipherCancelProc)(void* clientData);

// A method's operations; their failures are method errors (1 to 15, 128), mapped to statuses.
struct QKCipherMethods {
  int32_t (*contextSize)(const void* keyInfo, size_t* outSize);
  int32_t (*init)(void* context, const void* keyInfo);
  int32_t (*update)(void* context, uint8_t* out, size_t* outLength, size_t room, const uint8_t* in, size_t inLength);
  int32_t (*finish)(void* context);
  size_t (*outputSize)(size_t inputSize);
  size_t (*blockSize)(void);
};

struct QKCipherChooserEntry {
  QKAlgorithmInfoProc algorithm;
  int16_t encipher;   // 1 encipher, 0 decipher
  QKKeyInfoProc key;  // null: the method needs no key info
  const QKCipherMethods* methods;
};

// Bytes and their length: the value of the byte item key info.
struct QKCipherItem {
  const uint8_t* bytes;
  size_t length;
};

int32_t QKAlgorithmInfoRC4(const QKAlgorithmInfoType** outType);
int32_t QKKeyInfoItem(const QKKeyInfoType** outType);
// RC4 enciphering and deciphering with the byte item; null-terminated.
extern const QKCipherChooserEntry* const kQKCipherChooser[];

int32_t QKCipherCreateAlgorithm(QKCipherAlgorithm** outAlgorithm);
// Wipes and frees everything the object owns; clears the caller's pointer.
void QKCipherDestroyAlgorithm(QKCipherAlgorithm** algorithm);
int32_t QKCipherSetAlgorithmInfo(QKCipherAlgorithm* algorithm, QKAlgorithmInfoProc type, void* value);
int32_t QKCipherGetAlgorithmInfo(QKCipherAlgorithm* algorithm, QKAlgorithmInfoProc type, void** outValue);
int32_t QKCipherCreateKey(QKCipherKey** outKey);
void QKCipherDestroyKey(QKCipherKey** key);
int32_t QKCipherSetKeyInfo(QKCipherKey* key, QKKeyInfoProc type, void* value);
int32_t QKCipherGetKeyInfo(QKCipherKey* key, QKKeyInfoProc type, void** outValue);

int32_t QKCipherEncryptInit(QKCipherAlgorithm* algorithm, QKCipherKey* key, const QKCipherChooserEntry* const* chooser,
                            QKCipherCancelProc cancel);
int32_t QKCipherEncryptUpdate(QKCipherAlgorithm* algorithm, uint8_t* out, size_t* outLength, size_t room,
                              const uint8_t* in, size_t inLength, void* random, QKCipherCancelProc cancel);
void QKCipherEncryptFinal(QKCipherAlgorithm* algorithm, uint8_t* out, size_t* outLength, size_t room, void* random,
                          QKCipherCancelProc cancel);
int32_t QKCipherDecryptInit(QKCipherAlgorithm* algorithm, QKCipherKey* key, const QKCipherChooserEntry* const* chooser,
                            QKCipherCancelProc cancel);
int32_t QKCipherDecryptUpdate(QKCipherAlgorithm* algorithm, uint8_t* out, size_t* outLength, size_t room,
                              const uint8_t* in, size_t inLength, void* random, QKCipherCancelProc cancel);
void QKCipherDecryptFinal(QKCipherAlgorithm* algorithm, uint8_t* out, size_t* outLength, size_t room, void* random,
                          QKCipherCancelProc cancel);

// The bit length of a big-endian unsigned number; 0 for all zeros.
uint32_t QKCipherBitLength(const uint8_t* bytes, size_t count);
