/*
 * Serves reads of progressive files, whose bytes a client pushes over time into a received-data
 * map. It also keeps a list of ranges already asked of the client, so the same missing bytes are
 * not asked for twice. A read copies straight from the map when its bytes have arrived. Otherwise
 * it asks for them and then either waits piece by piece while yielding to the file system, or, in
 * no-wait mode, raises fileErrBytesNotReady. Pushes fill the map, shorten the request list and
 * restart the timeout clock. QKProgressiveFileStart must run first; it stores the map holder and
 * the request list on the file.
 */
#include "doclib/support/io/progressive_file.h"

#include "doclib/support/core/clock.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/io/range_list.h"
#include "doclib/support/io/received_data.h"
#include "qk_exceptions.h"

namespace {

// Bits of file->stateFlags. Once the stopped or the unusable bit is set, every later progressive
// read raises at once.
constexpr uint32_t kStoppedByUser = 1;
constexpr uint32_t kTimedOut = 2;
constexpr uint32_t kUnusable = 4;
constexpr uint32_t kFlagProgressive = 4;
constexpr uint32_t kStatusStop = 1;
constexpr uint32_t kModeNoYield = 1;
// A waiting read gives up once this much time, in QKSeconds units, passes after the last push or
// request.
constexpr int32_t kRequestTimeOut = 300;
// A read that waits is served in pieces no larger than this, so that the cache never has to
// hold all of a large read at once.
constexpr int32_t kLargestWaitedPiece = 1024000;

// receivedMap and requestList are untyped fields of QKFile; these cast them back.
QKFileDataHolder* holderOf(QKFile* file) { return static_cast<QKFileDataHolder*>(file->receivedMap); }
QKRangeList* requestsOf(QKFile* file) { return static_cast<QKRangeList*>(file->requestList); }

[[noreturn]] void stop(QKFile* file) {
  // The flag is set before raising, so later reads fail without asking the file system again.
  file->stateFlags |= kStoppedByUser;
  QKRaise(fileErrUserRequestedStop);
}

bool userStopped(QKFile* file) { return file->fileSys->getStatus(file->handle) & kStatusStop; }

bool timedOut(QKFile* file) { return QKSeconds() - file->lastArrival >= file->timeOut; }

// Overwrites the holder's scratch lists: questions gets the one range and answers its missing
// parts. The result is true only when nothing is missing.
bool arrived(QKFile* file, int32_t position, int32_t count) {
  QKFileDataHolder* holder = holderOf(file);
  QKRangeListClear(holder->questions);
  QKRangeListAdd(holder->questions, position, count);
  QKFileDataMapMissing(holder->map, holder->questions, holder->answers);
  return QKRangeListCount(holder->answers) == 0;
}

// The caller must have checked arrival; the position advances by count.
int32_t copyOut(QKFile* file, void* buffer, int32_t count) {
  QKFileDataMapCopy(holderOf(file)->map, buffer, file->position, count);
  file->position += count;
  return count;
}

// Asks for what has neither arrived nor been asked for; the request's result.
QKErrorCode request(QKFile* file, const int32_t* ranges, int32_t count) {
  // A known length clips each range to the end, so with length 1000 the range (900, 300) is asked
  // as (900, 100). A length of 0 clips nothing, and negative offsets are skipped.
  const int32_t length = QKFileGetEOF(file);
  // These are assigned inside QK_TRY and freed after it on both paths; QKRangeListFree accepts
  // null.
  QKRangeList* volatile asked = nullptr;
  QKRangeList* volatile missing = nullptr;
  QKRangeList* volatile fresh = nullptr;
  volatile QKErrorCode result = 0;
  QK_TRY
    asked = QKRangeListNew();
    missing = QKRangeListNew();
    fresh = QKRangeListNew();
    for (int32_t i = 0; i < count; i++) {
      int64_t offset = ranges[2 * i], n = ranges[2 * i + 1];
      if (offset < 0) continue;
      if (length > 0 && offset + n > length) n = length - offset;
      if (n > 0) QKRangeListAdd(asked, int32_t(offset), int32_t(n));
    }
    QKFileDataMapMissing(holderOf(file)->map, asked, missing);
    // fresh gets the missing parts that the request list does not already hold.
    if (!QKRangeListDifference(requestsOf(file), missing, fresh)) QKRaise(genErrNoMemory);
    if (QKRangeListCount(fresh) > 0) {
      const QKRangeItem* items = QKRangeListItems(fresh);
      // The fresh ranges join the request list before the client is asked. The timeout restarts
      // only when something new was asked. QKRangeItem is two int32 fields, so the items pass as
      // the offset and length pairs.
      for (int32_t i = 0; i < QKRangeListCount(fresh); i++) QKRangeListAdd(requestsOf(file), items[i].offset, items[i].length);
      result = file->fileSys->requestRanges(file->handle, file, reinterpret_cast<const int32_t*>(items),
                                            QKRangeListCount(fresh));
      file->lastArrival = QKSeconds();
      file->timeOut = kRequestTimeOut;
    }
  QK_CATCH
    result = QK_ERROR_CODE;
  QK_END_TRY
  QKRangeListFree(asked);
  QKRangeListFree(missing);
  QKRangeListFree(fresh);
  return result;
}

void raiseIfFailed(QKErrorCode err) {
  if (err) QKRaise(err);
}

int32_t waitAndCopy(QKFile* file, void* buffer, int32_t count) {
  // Only one wait may run per file: a read started during one, for example from inside yield,
  // raises fileErrReadBlocked. Each piece is asked for, waited for and copied before the next, so
  // a 2,500,000-byte read goes as 1,024,000, 1,024,000 and 452,000.
  if (file->waitDepth > 0) QKRaise(fileErrReadBlocked);
  auto* out = static_cast<char*>(buffer);
  int32_t done = 0;
  file->waitDepth++;
  QK_TRY
    while (done < count) {
      int32_t piece = count - done < kLargestWaitedPiece ? count - done : kLargestWaitedPiece;
      // Asks again for bytes of this piece that the cache gave up while earlier ones arrived.
      int32_t range[2] = {file->position, piece};
      raiseIfFailed(request(file, range, 1));
      // Each turn checks the timeout, then a stop, then yields, which gives the client a chance to
      // push.
      while (!arrived(file, file->position, piece)) {
        if (timedOut(file)) {
          file->stateFlags |= kTimedOut;
          QKRaise(fileErrIOTimeout);
        }
        if (userStopped(file)) stop(file);
        file->fileSys->yield(file->handle);
      }
      done += copyOut(file, out + done, piece);
    }
  // waitDepth drops on both paths, so a raise does not block later reads.
  QK_CATCH
    file->waitDepth--;
    QK_RERAISE();
  QK_END_TRY
  file->waitDepth--;
  return done;
}

}  // namespace

QKErrorCode QKProgressiveFileStart(QKFile* file, uint16_t mode) {
  QKFileSys* fs = file->fileSys;
  // Only a read-only open whose file system has getFlags and requestRanges, and reports the
  // progressive flag, becomes progressive. Every other case returns 0 and the file reads directly.
  // QKFileDataMapNew returns null rather than raising.
  if (mode != kQKFileRead || !QKFileSysHas(fs, getFlags) || !QKFileSysHas(fs, requestRanges)) return 0;
  if (!(fs->getFlags(file->handle) & kFlagProgressive)) return 0;
  QKFileDataHolder* holder = QKFileDataMapNew(file);
  QKRangeList* volatile requests = nullptr;
  // QKRangeListNew raises when out of memory; the empty catch turns that into the null check
  // below.
  QK_TRY
    requests = QKRangeListNew();
  QK_CATCH
  QK_END_TRY
  if (holder == nullptr || requests == nullptr) {
    QKFileDataMapFree(holder);
    QKRangeListFree(requests);
    return genErrNoMemory;
  }
  file->receivedMap = holder;
  file->requestList = requests;
  fs->requestRanges(file->handle, file, nullptr, 0);
  return 0;
}

void QKProgressiveFileStop(QKFile* file) {
  // Also works on a file that never became progressive, because both frees accept null.
  QKFileDataMapFree(holderOf(file));
  QKRangeListFree(requestsOf(file));
  file->receivedMap = nullptr;
  file->requestList = nullptr;
}

QKBool QKFileIsProgressive(QKFile* file) { return file->receivedMap != nullptr; }

int32_t QKProgressiveRead(QKFile* file, void* buffer, int32_t count) {
  // Each check raises, so the order decides which error a stopped file reports.
  if (file->stateFlags & kStoppedByUser) QKRaise(fileErrUserRequestedStop);
  if (file->stateFlags & kUnusable) QKRaise(fileErrIO);
  if (userStopped(file)) stop(file);
  const int32_t length = QKFileGetEOF(file);
  // A known length clips the count: position 900, count 300 and length 1000 read 100. At or past
  // the end, the position is set to the length and 0 is returned. A length of 0 means unknown and
  // clips nothing.
  if (length != 0) {
    if (file->position >= length) {
      file->position = length;
      return 0;
    }
    if (count > length - file->position) count = length - file->position;
  }
  if (arrived(file, file->position, count)) return copyOut(file, buffer, count);
  int32_t wanted[2] = {file->position, count};
  raiseIfFailed(request(file, wanted, 1));
  if (!file->noWait) return waitAndCopy(file, buffer, count);
  // No-wait mode: after the stop and timeout checks it yields once (unless the mode bit forbids
  // it) and raises fileErrBytesNotReady. The request stays on order, so the caller can retry
  // later.
  if (userStopped(file)) stop(file);
  if (timedOut(file)) {
    file->stateFlags |= kTimedOut;
    QKRaise(fileErrIOTimeout);
  }
  if (!(file->mode & kModeNoYield)) {
    file->waitDepth++;
    QK_TRY
      file->fileSys->yield(file->handle);
    QK_CATCH
      file->waitDepth--;
      QK_RERAISE();
    QK_END_TRY
    file->waitDepth--;
  }
  QKRaise(fileErrBytesNotReady);
}

void QKFileRequestBytes(QKFile* file, const int32_t* ranges, int32_t count) {
  if (!QKFileIsProgressive(file) || (file->stateFlags & kStoppedByUser)) return;
  raiseIfFailed(request(file, ranges, count));
}

void QKFileClearRequests(QKFile* file) {
  if (QKFileIsProgressive(file)) QKRangeListClear(requestsOf(file));
}

void QKFileDropRequests(QKFile* file) {
  QKFileClearRequests(file);
  if (QKFileIsProgressive(file) && QKFileSysHas(file->fileSys, dropRequests)) file->fileSys->dropRequests(file->handle);
}

int32_t QKFilePushData(QKFile* file, const void* data, int32_t offset, int32_t length) {
  // Ignored pushes return 0. Example: with end 1000, a push of 300 bytes at 900 stores 100 bytes
  // marked final. The bytes leave the request list, and the new lastArrival is returned.
  if (file == nullptr || !QKFileIsProgressive(file) || offset < 0 || length <= 0) return 0;
  const int32_t eof = QKFileGetEOF(file);
  // Bytes past a known end do not belong to the file.
  if (eof > 0) {
    if (offset >= eof) return 0;
    if (length > eof - offset) length = eof - offset;
  }
  const bool final = eof > 0 && int64_t(offset) + length >= eof;
  QKFileDataMapPut(holderOf(file)->map, data, offset, length, final);
  QKRangeListSubtract(requestsOf(file), offset, length);
  file->lastArrival = QKSeconds();
  return file->lastArrival;
}
