#pragma once
// A file system for tests whose one file arrives progressively: the library's range requests
// are recorded, and each yield delivers what was asked for, cut into pieces in a shuffled
// order with some pieces twice and some bytes past the end.

#include <stddef.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "doclib/tests/arriving_file_sys.h"
#include "qk_atoms.h"
#include "qk_error_codes.h"
#include "qk_files.h"

class ProgressiveSource {
 public:
  explicit ProgressiveSource(std::string bytes, unsigned seed = 1) : bytes_(std::move(bytes)), random_(seed) {}

  static QKFileSys* FileSys() {
    static QKFileSys fs = MakeFileSys();
    return &fs;
  }
  // The path name that opens this source through FileSys().
  QKPathName Path() { return this; }

  // Delivers every range asked for and not yet delivered.
  void DeliverRequested() {
    std::vector<std::pair<int32_t, int32_t>> pieces;
    for (auto [offset, length] : pending_) {
      while (length > 0) {
        int32_t n = std::min<int32_t>(length, 1 + int32_t(random_() % uint32_t(largestPiece)));
        pieces.push_back({offset, n});
        if (random_() % 8 == 0) pieces.push_back({offset, n});
        offset += n;
        length -= n;
      }
    }
    pending_.clear();
    std::shuffle(pieces.begin(), pieces.end(), random_);
    for (auto [offset, length] : pieces) Push(offset, length);
    // Bytes past the end are not part of the file and must be ignored.
    if (file_) QKFilePushData(file_, "tail", int32_t(bytes_.size()), 4);
  }
  void Push(int32_t offset, int32_t length) {
    if (file_ == nullptr) return;
    delivered_.push_back({offset, length});
    QKFilePushData(file_, bytes_.data() + offset, offset, length);
  }
  // Delivers the whole file, in pieces and out of order.
  void DeliverAll() {
    pending_.assign(1, {0, int32_t(bytes_.size())});
    DeliverRequested();
  }
  // How many bytes of [from, to) have been delivered.
  int32_t DeliveredWithin(int32_t from, int32_t to) const {
    std::vector<bool> seen(size_t(std::max(0, to - from)));
    for (auto [offset, length] : delivered_)
      for (int32_t i = std::max(offset, from); i < std::min(offset + length, to); i++) seen[size_t(i - from)] = true;
    return int32_t(std::count(seen.begin(), seen.end(), true));
  }

  // What a yield does; by default it delivers what was asked for.
  std::function<void()> onYield = [this] { DeliverRequested(); };

  const std::string& Bytes() const { return bytes_; }
  const std::vector<std::pair<int32_t, int32_t>>& Requested() const { return requested_; }
  int requestCalls = 0;
  int yields = 0;
  int drops = 0;
  int directReads = 0;
  bool stopped = false;
  int32_t largestPiece = 700;
  // Bit value 4: progressive; 1 or 2 as well: ranged (a linearized file is read by its hints).
  uint32_t flags = 4;

 private:
  static ProgressiveSource* Of(void* handle) { return static_cast<ProgressiveSource*>(handle); }

  static QKFileSys MakeFileSys() {
    QKFileSys fs = ReadOnlyFileSys();
    fs.open = [](QKPathName path, uint16_t, QKMDFile* out) -> QKErrorCode {
      *out = path;
      return 0;
    };
    fs.close = [](QKMDFile h) -> QKErrorCode {
      Of(h)->file_ = nullptr;
      Of(h)->pending_.clear();
      return 0;
    };
    fs.getEOF = [](QKMDFile h, int32_t* out) -> QKErrorCode {
      *out = int32_t(Of(h)->bytes_.size());
      return 0;
    };
    fs.read = [](void*, int32_t, int32_t, QKMDFile h, QKErrorCode*) -> int32_t {
      Of(h)->directReads++;
      return 0;
    };
    fs.getFileName = [](QKPathName, char* buffer, int32_t size) -> QKErrorCode {
      snprintf(buffer, size_t(size), "progressive");
      return 0;
    };
    fs.getName = []() -> QKAtom { return QKAtomFromString("Progressive"); };
    fs.getFlags = [](QKMDFile h) -> uint32_t { return Of(h)->flags; };
    fs.yield = [](QKMDFile h) {
      Of(h)->yields++;
      Of(h)->onYield();
    };
    fs.requestRanges = [](QKMDFile h, QKFile* file, const int32_t* ranges, int32_t count) -> QKErrorCode {
      ProgressiveSource* s = Of(h);
      s->file_ = file;
      if (count > 0) s->requestCalls++;
      for (int32_t i = 0; i < count; i++) {
        s->requested_.push_back({ranges[2 * i], ranges[2 * i + 1]});
        s->pending_.push_back({ranges[2 * i], ranges[2 * i + 1]});
      }
      return 0;
    };
    fs.getStatus = [](QKMDFile h) -> uint32_t { return Of(h)->stopped ? 1 : 0; };
    fs.dropRequests = [](QKMDFile h) {
      Of(h)->drops++;
      Of(h)->pending_.clear();
    };
    return fs;
  }

  std::string bytes_;
  std::mt19937 random_;
  QKFile* file_ = nullptr;
  std::vector<std::pair<int32_t, int32_t>> requested_;
  std::vector<std::pair<int32_t, int32_t>> pending_;
  std::vector<std::pair<int32_t, int32_t>> delivered_;
};
