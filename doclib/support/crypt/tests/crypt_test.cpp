// MD5 against Python's hashlib, RC4 against the published test vectors, the cipher objects'
// status codes, and the keys and filters of object encryption.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/cipher.h"
#include "doclib/support/crypt/md5.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/filters/rc4_filter.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/filter_test_support.h"
#include "testing/command_output.h"

namespace {

// Two lowercase digits per byte, high nibble first.
std::string Hex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; i++) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string Md5Hex(const std::string& bytes) {
  QKMD5Context c;
  QKMD5Init(&c);
  QKMD5Update(&c, bytes.data(), bytes.size());
  uint8_t d[16];
  QKMD5Final(d, &c);
  return Hex(d, 16);
}

// hashlib's digests of the inputs, one line each.
std::vector<std::string> PythonDigests(const std::vector<std::string>& inputs, const std::string& folder) {
  // The inputs go to a scratch file as one hex line each, so arbitrary bytes, including newlines,
  // survive the trip to python3.
  std::string list = folder + "/inputs.txt";
  std::string text;
  for (const std::string& in : inputs) text += Hex(reinterpret_cast<const uint8_t*>(in.data()), in.size()) + "\n";
  ScratchFolder::Put(list, text);
  std::string out = Capture("python3 -c 'import hashlib,sys\nfor l in open(sys.argv[1]): "
                            "print(hashlib.md5(bytes.fromhex(l.strip())).hexdigest())' " + Quote(list));
  std::vector<std::string> digests;
  // Each digest is 32 hex characters plus a newline, hence the step of 33. A short or missing
  // answer yields fewer digests, which the callers' size assertions catch.
  for (size_t at = 0; at + 32 <= out.size(); at += 33) digests.push_back(out.substr(at, 32));
  return digests;
}

// Goes through ObxCryptBytes, so keys longer than 16 bytes count only with their first 16.
std::string Rc4(const std::string& key, const std::string& in) {
  std::string out(in.size(), '\0');
  ObxCryptBytes(in.data(), static_cast<int32_t>(in.size()), out.data(), reinterpret_cast<const uint8_t*>(key.data()),
                static_cast<int32_t>(key.size()));
  return out;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

using Crypt = FilterTest;

TEST_F(Crypt, Md5EqualsPythonsHashlib) {
  // Lengths 55, 56 and 64 sit on MD5's padding edges. 55 bytes plus the 0x80 byte plus the 8-byte
  // length fill one 64-byte block exactly; 56 bytes need a second block; 64 is a whole block
  // before any padding.
  std::vector<std::string> inputs = {"", "a", "abc", "message digest", std::string(55, 'x'), std::string(56, 'x'),
                                     std::string(64, 'x'), std::string(1000, 'q')};
  // The fixed seed makes the 40 random inputs the same on every run.
  std::mt19937 random(7);
  for (int i = 0; i < 40; i++) {
    std::string s(random() % 300, '\0');
    for (char& c : s) c = static_cast<char>(random());
    inputs.push_back(s);
  }
  std::vector<std::string> expected = PythonDigests(inputs, folder_);
  ASSERT_EQ(expected.size(), inputs.size()) << "python3 did not answer";
  for (size_t i = 0; i < inputs.size(); i++) EXPECT_EQ(Md5Hex(inputs[i]), expected[i]) << "input " << i;
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");  // RFC 1321
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Crypt, Md5InPiecesEqualsMd5AtOnceAndTheContextIsZeroedAfter) {
  std::string data(1000, '\0');
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7);
  QKMD5Context c;
  QKMD5Init(&c);
  // One byte per update exercises the carrying of partial blocks between calls.
  for (char byte : data) QKMD5Update(&c, &byte, 1);
  uint8_t d[16];
  QKMD5Final(d, &c);
  EXPECT_EQ(Hex(d, 16), Md5Hex(data));
  const QKMD5Context zero{};
  // Every byte of the context, including the buffered block, must be zero after Final.
  EXPECT_EQ(memcmp(&c, &zero, sizeof c), 0);
}

// RFC 6229: the key stream at offsets 0, 16, 240 and 256.
TEST_F(Crypt, Rc4GivesThePublishedKeyStreams) {
  struct Vector {
    std::string key;
    size_t offset;
    std::string stream;
  };
  const Vector vectors[] = {
      {Bytes({1, 2, 3, 4, 5}), 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {Bytes({1, 2, 3, 4, 5}), 16, "6982944f18fc82d589c403a47a0d0919"},
      {Bytes({1, 2, 3, 4, 5}), 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {Bytes({1, 2, 3, 4, 5}), 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
      {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 16, "5248c4959014126a6e8a84f11d1a9e1c"},
  };
  for (const Vector& v : vectors) {
    // Enciphering zeros yields the bare keystream, and the 16 bytes at the offset are compared.
    std::string stream = Rc4(v.key, std::string(v.offset + 16, '\0'));
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(stream.data()) + v.offset, 16), v.stream) << v.offset;
  }
  std::string plain = "The quick brown fox";
  EXPECT_EQ(Rc4("Key", Rc4("Key", plain)), plain);
}

TEST_F(Crypt, TheKeyStreamRunsOnFromOneUpdateToTheNext) {
  const uint8_t key[5] = {9, 8, 7, 6, 5};
  std::string whole = Rc4(std::string(reinterpret_cast<const char*>(key), 5), std::string(100, 'z'));
  QKCipherAlgorithm* cipher = ObxCipherMake(key, 5);
  std::string pieces(100, 'z');
  auto* p = reinterpret_cast<uint8_t*>(pieces.data());
  // 33 then 67 bytes must continue one keystream and equal the 100 bytes ciphered at once.
  ObxCipherRun(cipher, p, p, 33);
  ObxCipherRun(cipher, p + 33, p + 33, 67);
  ObxCipherDestroy(&cipher);
  EXPECT_EQ(cipher, nullptr);
  EXPECT_EQ(pieces, whole);
}

TEST_F(Crypt, CipherObjectsAnswerTheirStatusCodes) {
  QKCipherAlgorithm* a = nullptr;
  QKCipherKey* k = nullptr;
  ASSERT_EQ(QKCipherCreateAlgorithm(&a), kCipherOK);
  ASSERT_EQ(QKCipherCreateKey(&k), kCipherOK);
  uint8_t out[8];
  size_t n = 0;
  const uint8_t in[8] = {};
  // A key is passed before any algorithm info was set, so initialisation fails on the algorithm
  // first.
  EXPECT_EQ(QKCipherEncryptInit(a, k, kQKCipherChooser, nullptr), kCipherNoAlgorithm);
  EXPECT_EQ(QKCipherSetAlgorithmInfo(a, QKAlgorithmInfoRC4, nullptr), kCipherOK);
  EXPECT_EQ(QKCipherSetAlgorithmInfo(a, QKAlgorithmInfoRC4, nullptr), kCipherInfoSetTwice);
  EXPECT_EQ(QKCipherEncryptUpdate(a, out, &n, sizeof out, in, sizeof in, nullptr, nullptr), kCipherNotInitialised);
  void* info = nullptr;
  EXPECT_EQ(QKCipherGetKeyInfo(k, QKKeyInfoItem, &info), kCipherKeyWithoutInfo);
  // The key object has no info yet, so initialisation cannot read one.
  EXPECT_EQ(QKCipherEncryptInit(a, k, kQKCipherChooser, nullptr), kCipherKeyInfoUnreadable);
  std::string longest(257, 'k');
  QKCipherItem item{reinterpret_cast<const uint8_t*>(longest.data()), 257};
  EXPECT_EQ(QKCipherSetKeyInfo(k, QKKeyInfoItem, &item), kCipherOK);
  EXPECT_EQ(QKCipherSetKeyInfo(k, QKKeyInfoItem, &item), kCipherKeyInfoSetTwice);
  // 257 bytes is one more than RC4 accepts.
  EXPECT_EQ(QKCipherEncryptInit(a, k, kQKCipherChooser, nullptr), kCipherBadKeyLength);
  QKCipherDestroyKey(&k);
  EXPECT_EQ(k, nullptr);
  // Lengths 1 and 256 initialise; 0 and 257 do not.
  for (size_t length : {0, 1, 256, 257}) {
    ASSERT_EQ(QKCipherCreateKey(&k), kCipherOK);
    item.length = length;
    ASSERT_EQ(QKCipherSetKeyInfo(k, QKKeyInfoItem, &item), kCipherOK);
    EXPECT_EQ(QKCipherEncryptInit(a, k, kQKCipherChooser, nullptr), length == 1 || length == 256 ? kCipherOK : kCipherBadKeyLength)
        << length;
    QKCipherDestroyKey(&k);
  }
  // A room of 4 for 8 input bytes is refused before anything is written.
  EXPECT_EQ(QKCipherEncryptUpdate(a, out, &n, 4, in, sizeof in, nullptr, nullptr), kCipherOutputTooSmall);
  // Any non-null random object is refused; &n serves only as a non-null pointer.
  EXPECT_EQ(QKCipherEncryptUpdate(a, out, &n, sizeof out, in, sizeof in, &n, nullptr), kCipherBadRandomObject);
  EXPECT_EQ(QKCipherEncryptUpdate(a, out, &n, sizeof out, in, sizeof in, nullptr, nullptr), kCipherOK);
  EXPECT_EQ(n, sizeof in);
  QKCipherEncryptFinal(a, out, &n, sizeof out, nullptr, nullptr);
  // Final writes no bytes, since RC4 keeps no partial block.
  EXPECT_EQ(n, 0u);
  // A finished context runs no more until it is initialised again.
  EXPECT_EQ(QKCipherEncryptUpdate(a, out, &n, sizeof out, in, sizeof in, nullptr, nullptr), kCipherContextNotInitialised);
  QKCipherDestroyAlgorithm(&a);
  EXPECT_EQ(a, nullptr);
  // A block that is no object is refused: its tag and self-pointer do not match.
  alignas(8) uint8_t forged[256] = {};
  auto* fakeAlgorithm = reinterpret_cast<QKCipherAlgorithm*>(forged);
  EXPECT_EQ(QKCipherSetAlgorithmInfo(fakeAlgorithm, QKAlgorithmInfoRC4, nullptr), kCipherBadAlgorithmObject);
  EXPECT_EQ(QKCipherEncryptUpdate(fakeAlgorithm, out, &n, sizeof out, in, sizeof in, nullptr, nullptr),
            kCipherBadAlgorithmObject);
  EXPECT_EQ(QKCipherSetKeyInfo(reinterpret_cast<QKCipherKey*>(forged), QKKeyInfoItem, &item), kCipherBadKeyObject);
}

TEST_F(Crypt, BitLengthsOfBigEndianNumbers) {
  const uint8_t zeros[3] = {0, 0, 0}, one[3] = {0, 0, 1}, wide[3] = {0, 0x80, 0}, full[2] = {0xFF, 0xFF};
  EXPECT_EQ(QKCipherBitLength(zeros, 3), 0u);
  EXPECT_EQ(QKCipherBitLength(one, 3), 1u);
  // The top set bit of 0x00 0x80 0x00 is bit 15 counting from 0, so the length is 16.
  EXPECT_EQ(QKCipherBitLength(wide, 3), 16u);
  EXPECT_EQ(QKCipherBitLength(full, 2), 16u);
}

TEST_F(Crypt, EncryptDataTwiceGivesTheBytesBackAndCountsFiveKeyBytes) {
  const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string bytes = "stream data and strings";
  std::string once = bytes;
  // An 8-byte key is passed, but the expected result uses only its first five bytes.
  ObxEncryptData(once.data(), static_cast<int32_t>(once.size()), once.data(), key, 8);
  EXPECT_NE(once, bytes);
  EXPECT_EQ(once, Rc4(std::string(reinterpret_cast<const char*>(key), 5), bytes));
  ObxDecryptData(once.data(), static_cast<int32_t>(once.size()), once.data(), key, 8);
  EXPECT_EQ(once, bytes);
}

// The standard's object key: MD5 over the document key, the object number's low three bytes
// and the generation's low two, cut to key length + 5 (at most 16).
// What the standard's per-object key hashes: the document key, then the object number's low
// three bytes and the generation's low two, low byte first.
std::string ObjectKeyInput(const std::string& key, uint32_t number, uint16_t generation) {
  // The document key, then the number's low three bytes, then the generation's low two.
  std::string bytes = key;
  for (int i = 0; i < 3; i++) bytes += static_cast<char>(number >> (8 * i));
  for (int i = 0; i < 2; i++) bytes += static_cast<char>(generation >> (8 * i));
  return bytes;
}

// Every object its own key stream: with key version 0 as with 1, and with long keys.
TEST_F(Crypt, EveryObjectGetsItsOwnKeyFromNumberAndGeneration) {
  std::vector<std::string> inputs, ours;
  for (int32_t version : {0, 1, 2}) {
    // Version 2 uses a 16-byte key, whose derived key (16 + 5 = 21) is cut to 16. The 5-byte key
    // yields 10.
    const std::string key = version == 2 ? std::string("0123456789abcdef") : std::string("\x11\x22\x33\x44\x55", 5);
    ObxDocSetKey(doc_, version, reinterpret_cast<const uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    ObxObj three = ObxNewDict(doc_, 1, 1);
    while (ObxObjGetNumber(three) < 3) three = ObxNewDict(doc_, 1, 1);
    ObxObj four = ObxNewDict(doc_, 1, 1);
    ObxObj inside = ObxNewString(doc_, 0, "x", 1);
    ObxDictPut(three, QKAtomFromString("S"), inside);
    std::set<std::string> keys;
    for (ObxObj obj : {three, four, inside}) {
      uint8_t k[kObxObjectKeyRoom];
      // Any stream other than the two temporary files counts. ObxObjCryptKey only compares the
      // pointer and does not use it as a stream.
      int32_t n = ObxObjCryptKey(doc_, obj, doc_->source ? doc_->source : reinterpret_cast<QKStm*>(this), false, k);
      ASSERT_EQ(n, key.size() + 5 < 16 ? static_cast<int32_t>(key.size()) + 5 : 16) << version;
      // The string lives inside three, so its expected input uses three's number and generation.
      ObxObj holder = obj.a == inside.a && obj.b == inside.b ? three : obj;
      inputs.push_back(ObjectKeyInput(key, ObxObjGetNumber(holder), ObxObjGeneration(holder)));
      ours.push_back(Hex(k, n));
      keys.insert(Hex(k, n));
    }
    // three and inside share one key and four has its own, which makes two distinct keys.
    EXPECT_EQ(keys.size(), 2u) << "a string takes the key of the object that holds it";
    // The temporary file holds plain text; a value that no indirect object holds has no key.
    uint8_t k[kObxObjectKeyRoom];
    EXPECT_EQ(ObxObjCryptKey(doc_, three, doc_->tempWrite, true, k), 0);
    // A new string that was put in no dictionary has no indirect holder.
    EXPECT_EQ(ObxObjCryptKey(doc_, ObxNewString(doc_, 0, "y", 1), reinterpret_cast<QKStm*>(this), false, k), 0);
  }
  ObxDocFreeKey(doc_);
  EXPECT_EQ(doc_->keyBlock, nullptr);
  // The keys are the first bytes of hashlib's MD5 of those inputs (one python run for all).
  std::vector<std::string> digests = PythonDigests(inputs, folder_);
  ASSERT_EQ(digests.size(), inputs.size()) << "python3 did not answer";
  // The derived key is the first n bytes of the full 16-byte digest.
  for (size_t i = 0; i < ours.size(); i++) EXPECT_EQ(ours[i], digests[i].substr(0, ours[i].size())) << i;
}

TEST_F(Crypt, TheFiltersDecipherAndEncipher) {
  const uint8_t key[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::string plain(10000, '\0');
  for (size_t i = 0; i < plain.size(); i++) plain[i] = static_cast<char>(i * 31 + 7);
  std::string written;
  // Two writes of 7000 and 3000 bytes must give the same ciphertext as one RC4 pass over all
  // 10000.
  QKStm* out = ObxEncryptStmOpen(QKProcStmWrOpen(Append, &written), key, 10);
  EXPECT_EQ(QKStmWrite(plain.data(), 1, 7000, out), 7000);
  EXPECT_EQ(QKStmWrite(plain.data() + 7000, 1, 3000, out), 3000);
  QKStmClose(out);
  EXPECT_EQ(written, Rc4(std::string(reinterpret_cast<const char*>(key), 10), plain));
  // A length of -1 reads to the end of the stream below. The other values cap the deciphered
  // bytes, down to none.
  for (int32_t length : {-1, 10000, 6000, 0}) {
    QKStm* in = ObxDecryptStmOpen(QKMemStmRdOpen(written.data(), static_cast<int32_t>(written.size())), length, key, 10);
    std::string read;
    char buffer[999];
    for (int32_t n; (n = QKStmRead(buffer, 1, sizeof buffer, in)) > 0;) read.append(buffer, n);
    EXPECT_TRUE(in->eof);
    EXPECT_FALSE(in->error);
    QKStmClose(in);
    EXPECT_EQ(read, plain.substr(0, length < 0 ? plain.size() : static_cast<size_t>(length))) << length;
  }
  // A key the cipher refuses leaves the stream below the caller's.
  QKStm* below = QKMemStmRdOpen("", 0);
  // A key length of 0 makes the cipher refuse the key, so the open raises obxErrEncryptionErr.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDecryptStmOpen(below, 0, key, 0); }), obxErrEncryptionErr);
  QKStmClose(below);
}

}  // namespace
