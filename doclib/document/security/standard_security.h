#pragma once
// The built-in security handler "Standard": user and owner passwords, MD5 and RC4, as the
// standard password security of revisions 2 (40-bit keys) and 3 (up to 128 bits) and the
// library's earlier form (Owner, User and Perms) define them.

#include "doclib/include/pd_security.h"

constexpr int32_t kStdSecurityDataSize = 528;
constexpr int32_t kStdPasswordBytes = 32;
// The two letters that mark a revision-1 permissions block.
constexpr uint8_t kStdPermsMarker[2] = {'D', 'k'};

// The handler's security-data block: the public part, then the handler's own.
struct StdSecurity {
  StandardSecurityData pub;
  int32_t revision;   // 0 or 1 (the earlier form), 2, 3
  int32_t keyLength;  // bytes of documentKey: 5, or up to 16 from revision 3
  uint8_t documentKey[16];
  uint8_t ownerKey[16];         // the earlier form's key from the owner password
  uint8_t userEntry[32];        // U, or User of the earlier form
  uint8_t ownerEntry[32];       // O, or Owner
  int32_t storedPermissions;    // the integer Perms of revision 0
  uint8_t permissionsBlock[8];  // the enciphered Perms of revision 1
  uint32_t P;                   // as stored, 0x8000 too
  // The padded user password, which every save's key is made from (the document's ID changes
  // with each full save): in a block of its own, never in the one callers see. Null until known.
  uint8_t* userSecret;
  // Revision 2's key from the owner password, for turning an earlier form into revision 2.
  uint8_t revision2OwnerKey[5];
  int16_t knowsOwnerKey;
};

const PDCryptHandler* PDStdCryptHandler();
