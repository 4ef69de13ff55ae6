/*
 * Checks QKMD5Init, QKMD5Update and QKMD5Final against the RFC 1321 sample digests. It also checks
 * that feeding bytes one at a time gives the same digest as a single update, and that QKMD5Final
 * zeroes the whole context.
 */
#include "doclib/support/crypt/md5.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace {

std::string Hex(const uint8_t digest[16]) {
  std::string out;
  char two[3];
  // Each byte becomes two lowercase digits, matching the expected strings.
  for (int i = 0; i < 16; i++) snprintf(two, sizeof two, "%02x", digest[i]), out += two;
  return out;
}

std::string Digest(const std::string& text) {
  QKMD5Context context;
  QKMD5Init(&context);
  QKMD5Update(&context, text.data(), text.size());
  uint8_t digest[16];
  QKMD5Final(digest, &context);
  return Hex(digest);
}

}  // namespace

TEST(MD5, GivesTheDigestsOfRfc1321) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The text is echoed on failure so a failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(Digest(c.text), c.digest) << '"' << c.text << '"';
}

TEST(MD5, OneUpdateAndSingleBytesAgreeAndFinalWipesTheContext) {
  std::string bytes(1000, '\0');
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<char>(i * 7 + 3);
  QKMD5Context context;
  QKMD5Init(&context);
  // A thousand one-byte updates cross the 64-byte block boundary many times.
  for (char c : bytes) QKMD5Update(&context, &c, 1);
  uint8_t digest[16];
  QKMD5Final(digest, &context);
  EXPECT_EQ(Hex(digest), Digest(bytes));
  EXPECT_EQ(Hex(digest), "10046f077f2082ac19676b8079f1cb1a");  // python3 hashlib
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&context);
  // Every byte of the context, not just the state words, is checked.
  for (size_t i = 0; i < sizeof context; i++) ASSERT_EQ(raw[i], 0) << i;
}
