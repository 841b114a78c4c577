// The reply readers of CMyHttp: header block, sized and chunked bodies, on a
// plain socket or a CSecureSock (plain or TLS).
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "foundation/Thread.h"
#include "net/ChunkedDecoder.h"
#include "net/Deadline.h"
#include "net/HttpHeader.h"
#include "net/MyHttp.h"

namespace {

constexpr int kPeekTries = 100;        // peeks for a header block
constexpr int kPeekPauseMs = 10;       // pause between two peeks that saw no line end
constexpr int kReadPiece = 64 * 1024;  // most bytes asked of one body read

// A log line under the reader's public name (the helpers below serve several).
#define LOG_AS(function, ...) WriteLog(LogCallSite{__FILE__, (function), __LINE__, nullptr}, 1, __VA_ARGS__)

int SecondsToMs(int seconds) { return std::clamp(seconds, 0, 24 * 3600) * 1000; }

unsigned CurrentThreadId() { return static_cast<unsigned>(gettid()); }

// The deadline of a whole read: a base time-out from the moment it is made,
// plus the time the announced bytes take at the floor rate, so a peer that
// drips bytes cannot stretch a read past it, while a large body that moves at
// a sane rate is never cut.
class ReadBudget {
 public:
  static constexpr long long kFloorBytesPerSecond = 64 * 1024;
  explicit ReadBudget(int timeoutMs) : deadline_(timeoutMs) {}
  // Allows the time `bytes` take at the floor rate.
  void Allow(long long bytes) {
    deadline_.Extend(static_cast<int>(std::min<long long>(bytes * 1000 / kFloorBytesPerSecond, 24LL * 3600 * 1000)));
  }
  int RemainingMs() const { return deadline_.RemainingMs(); }

 private:
  CDeadline deadline_;
};

// One connection as the readers see it: a plain socket, or a CSecureSock with
// an optional abort check; reads may be bounded by a whole-read budget.
class ReplyConn {
 public:
  explicit ReplyConn(SOCKET s) : socket_(s) {}
  explicit ReplyConn(CSecureSock& conn, SockAbortFunc abort = nullptr, void* user = nullptr)
      : secure_(&conn), abort_(abort), user_(user) {}

  // Bounds every later read by `budget` (null: each wait only by its own time-out).
  void SetBudget(ReadBudget* budget) { budget_ = budget; }
  ReadBudget* Budget() const { return budget_; }

  // The connection object, null for a bare socket.
  CSecureSock* Secure() const { return secure_; }
  bool Usable() const { return secure_ ? secure_->IsUsable() : socket_ != INVALID_SOCKET; }
  bool Aborted() const { return abort_ && abort_(user_); }
  // True when no byte beyond those already readable will arrive.
  bool PeerClosed() const { return secure_ ? secure_->PeerClosed() : sock::PeerClosed(socket_); }

  // One read of at most `size` bytes within `timeoutMs` (and the budget):
  // bytes, 0 time-out or abort, -1 error or closed.
  int Read(char* buffer, int size, int flags, int timeoutMs) {
    if (budget_) {
      int left = budget_->RemainingMs();
      if (left <= 0) return 0;
      timeoutMs = std::min(timeoutMs, left);
    }
    if (!secure_) return sock::Recv(socket_, buffer, size, flags, timeoutMs);
    if (secure_->HasPending()) return secure_->Read(buffer, size, flags, timeoutMs, abort_, user_);
    if (!secure_->tls) {
      if (!abort_) return sock::Recv(secure_->socket, buffer, size, flags, timeoutMs);
      return sock::RecvEx(secure_->socket, buffer, size, flags, std::max(timeoutMs, 1), abort_, user_);
    }
    return secure_->sslReadEx(buffer, size, flags, timeoutMs, abort_, user_);
  }

  // Reads what arrives within `timeoutMs` (and the budget) into the
  // connection's read-ahead buffer: bytes added, 0 time-out or abort, -1
  // error or closed. Only for a connection object.
  int Fill(int timeoutMs) {
    if (budget_) {
      int left = budget_->RemainingMs();
      if (left <= 0) return 0;
      timeoutMs = std::min(timeoutMs, left);
    }
    return secure_->FillPending(timeoutMs, abort_, user_);
  }

  // Reads exactly `size` bytes, each wait at most `timeoutMs`. False when a
  // wait passes, the connection fails or closes, or the abort check answers.
  bool ReadExact(char* buffer, int size, int timeoutMs) {
    int total = 0;
    while (total < size) {
      int n = Read(buffer + total, std::min(size - total, kReadPiece), 0, timeoutMs);
      if (n <= 0 || Aborted()) return false;
      total += n;
    }
    return true;
  }

  // Appends exactly `size` bytes to `buffer` (a std::string or a byte
  // vector), growing it with the bytes that arrive (never by the announced
  // size at once). False as ReadExact; `buffer` then holds what arrived.
  template <typename Buffer>
  bool Append(Buffer* buffer, long long size, int timeoutMs) {
    size_t at = buffer->size();
    long long total = 0;
    while (total < size) {
      int want = static_cast<int>(std::min<long long>(size - total, kReadPiece));
      buffer->resize(at + total + want);  // the container grows its capacity geometrically
      int n = Read(buffer->data() + at + total, want, 0, timeoutMs);
      if (n > 0) total += n;
      buffer->resize(at + total);
      if (n <= 0 || Aborted()) return false;
    }
    return true;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  CSecureSock* secure_ = nullptr;
  SockAbortFunc abort_ = nullptr;
  void* user_ = nullptr;
  ReadBudget* budget_ = nullptr;
};

// Peeks until `marker` shows within the first `area - 1` bytes. Returns the
// length up to and including the marker, 0 when it did not come (a peer that
// has closed fails at once instead of being peeked again), -1 when the area
// filled without it (the peer sent a line longer than the readers accept).
int PeekFor(ReplyConn& conn, char* area, int areaSize, const char* marker, int timeoutMs) {
  size_t markerLength = strlen(marker);
  for (int attempt = 0; attempt < kPeekTries; ++attempt) {
    bool closed = conn.PeerClosed();  // asked first: the peek then sees every byte that will come
    int n = conn.Read(area, areaSize - 1, MSG_PEEK, timeoutMs);
    if (n <= 0 || conn.Aborted()) return 0;
    const void* found = memmem(area, n, marker, markerLength);
    if (found) return static_cast<int>(static_cast<const char*>(found) - area + markerLength);
    if (n >= areaSize - 1) return -1;  // the line does not fit
    if (closed) return 0;              // the line will never end
    std::this_thread::sleep_for(std::chrono::milliseconds(kPeekPauseMs));
  }
  return 0;
}

int RecvHeaderCore(ReplyConn& conn, std::vector<char>* buffer, int* contentLength, int timeoutSec,
                   const char* function) {
  if (!conn.Usable()) return 0;
  int timeoutMs = SecondsToMs(timeoutSec);
  char area[CMyHttp::kHeaderArea];
  int length = PeekFor(conn, area, sizeof(area), "\r\n\r\n", timeoutMs);
  if (length < 0) {
    LOG_AS(function, "ERROR - Header block is longer than %d bytes.\r\n", CMyHttp::kHeaderArea - 1);
    return 0;
  }
  if (length == 0 || length >= CMyHttp::kHeaderArea) return 0;
  // Consume exactly the header: the body stays on the connection.
  if (!conn.ReadExact(area, length, timeoutMs) || !memmem(area, length, "\r\n\r\n", 4)) return 0;
  if (static_cast<int>(buffer->size()) <= length) buffer->assign(length + 1, '\0');
  memcpy(buffer->data(), area, length);
  (*buffer)[length] = '\0';
  if (contentLength) *contentLength = GetHeaderContentLength(std::string_view(area, length));
  return length;
}

// Reads `contentLength` bytes into `buffer` from `offset` on, followed by a
// zero byte. The buffer grows with the bytes that arrive, so a peer that
// announces much and sends little costs little; a buffer already larger is
// kept at its size.
template <typename Buffer>
int RecvBodyCore(ReplyConn& conn, Buffer* buffer, size_t offset, int contentLength, int timeoutSec,
                 const char* function) {
  if (!conn.Usable() || contentLength < 0) return 0;
  if (contentLength > CMyHttp::kMaxBodySize) {
    LOG_AS(function, "ERROR - Content-Length %d is above the limit of %d bytes.\r\n", contentLength,
           CMyHttp::kMaxBodySize);
    return 0;
  }
  const size_t full = offset + contentLength + 1;
  const int timeoutMs = SecondsToMs(timeoutSec);
  if (conn.Budget()) conn.Budget()->Allow(contentLength);
  try {
    if (buffer->size() >= full) {
      if (!conn.ReadExact(buffer->data() + offset, contentLength, timeoutMs)) return 0;
    } else {
      buffer->resize(offset);
      bool complete = conn.Append(buffer, contentLength, timeoutMs);
      buffer->resize(full);
      if (!complete) return 0;
    }
  } catch (const std::bad_alloc&) {
    LOG_AS(function, "ERROR - Error raised when allocate %d memory in %u thread.\r\n", contentLength + 1,
           CurrentThreadId());
    return 0;
  }
  (*buffer)[offset + contentLength] = '\0';
  return 1;
}

// Results of the chunked reader.
constexpr int kChunkedTooLarge = -1;
constexpr int kChunkedFailed = 0;
constexpr int kChunkedRead = 1;

constexpr int kChunkWindow = 64 * 1024;  // bytes peeked at once on a plain socket
constexpr long long kDirectRead = 4096;  // a chunk's data left from this size on is read straight into the body

// Logs why the decoder stopped a body (a cut-off or stalled body is not
// logged) and gives the reader's result.
int ChunkedFailure(const CChunkedDecoder& decoder) {
  constexpr const char* kReader = "CMyHttp::RecvBodyChunked";
  switch (decoder.status()) {
    case CChunkedDecoder::Status::kEmptyLine:
      LOG_AS(kReader, "ERROR - Chunk-size line is %s.\r\n", "empty");
      break;
    case CChunkedDecoder::Status::kLongLine:
      LOG_AS(kReader, "ERROR - Chunk-size line is %s.\r\n", "too long");
      break;
    case CChunkedDecoder::Status::kBadLine:
      LOG_AS(kReader, "ERROR - Malformed chunk-size line '%.*s'.\r\n", static_cast<int>(decoder.Line().size()),
             decoder.Line().data());
      break;
    case CChunkedDecoder::Status::kNoCrLf:
      LOG_AS(kReader, "ERROR - Chunk of %lld bytes is not followed by CR LF.\r\n", decoder.ChunkSize());
      break;
    case CChunkedDecoder::Status::kTooLarge:
      LOG_AS(kReader, "Chunk size is too large. nChunkSize=%lld\r\n", decoder.ChunkSize());
      return kChunkedTooLarge;
    case CChunkedDecoder::Status::kLongTrailer:
      LOG_AS(kReader, "ERROR - Trailer is longer than %d bytes.\r\n", CChunkedDecoder::kTrailerArea);
      break;
    case CChunkedDecoder::Status::kMore:
    case CChunkedDecoder::Status::kDone:
      break;
  }
  return kChunkedFailed;
}

// Drives `decoder` over one connection into `body`, giving the read budget
// the time the announced chunks take. The two ways of reading differ only in
// where the bytes come from, so the decoding itself is written once.
template <typename Buffer>
class ChunkedRead {
 public:
  ChunkedRead(ReplyConn& conn, CChunkedDecoder& decoder, Buffer* body, int timeoutMs)
      : conn_(conn), decoder_(decoder), body_(body), timeoutMs_(timeoutMs) {}

  // Through the connection's read-ahead buffer: large reads, the bytes parsed
  // where they lie; what follows the body stays in the buffer for the next
  // reader of the connection. The trailer is read too (a kept-alive
  // connection then starts at the next message).
  int Buffered(CSecureSock& secure) {
    for (;;) {
      std::string_view ahead = secure.PendingView();
      if (!ahead.empty()) secure.ConsumePending(static_cast<int>(decoder_.Feed(ahead.data(), ahead.size(), body_)));
      int result = Settle();
      if (result != kMore) return result;
      const int direct = ReadDataDirectly();
      if (direct < 0) return kChunkedFailed;
      if (direct > 0) continue;
      if (conn_.Fill(timeoutMs_) <= 0 || conn_.Aborted()) {
        // A peer that ends or stalls inside the trailer has sent the whole body.
        return decoder_.InTrailer() ? kChunkedRead : kChunkedFailed;
      }
    }
  }

  // On a bare socket, where nothing read can be given back: the arrived bytes
  // are peeked, and exactly those the decoder took are then consumed; the
  // trailer and all that follows stay on the socket.
  int Peeked() {
    std::unique_ptr<char[]> window(new char[kChunkWindow]);
    for (;;) {
      const int direct = ReadDataDirectly();
      if (direct < 0) return kChunkedFailed;
      if (direct == 0) {
        int n = conn_.Read(window.get(), kChunkWindow, MSG_PEEK, timeoutMs_);
        if (n <= 0 || conn_.Aborted()) return kChunkedFailed;
        size_t taken = decoder_.Feed(window.get(), static_cast<size_t>(n), body_);
        if (!conn_.ReadExact(window.get(), static_cast<int>(taken), timeoutMs_)) return kChunkedFailed;
      }
      int result = Settle();
      if (result != kMore) return result;
    }
  }

 private:
  static constexpr int kMore = 2;

  // The reader's result once the decoder stopped, else kMore; allows the
  // budget for the chunks announced since the last call.
  int Settle() {
    if (conn_.Budget() && decoder_.Announced() > allowed_) conn_.Budget()->Allow(decoder_.Announced() - allowed_);
    allowed_ = decoder_.Announced();
    if (decoder_.status() == CChunkedDecoder::Status::kDone) return kChunkedRead;
    if (decoder_.status() != CChunkedDecoder::Status::kMore) return ChunkedFailure(decoder_);
    return kMore;
  }

  // A large part of a chunk not yet arrived is read straight into the body
  // (one copy). 1 read, 0 nothing to read so, -1 when it did not all come.
  int ReadDataDirectly() {
    if (decoder_.DataLeft() < kDirectRead) return 0;
    const size_t before = body_->size();
    const bool complete = conn_.Append(body_, decoder_.DataLeft(), timeoutMs_);
    decoder_.DataTaken(static_cast<long long>(body_->size() - before));
    return complete ? 1 : -1;
  }

  ReplyConn& conn_;
  CChunkedDecoder& decoder_;
  Buffer* const body_;
  const int timeoutMs_;
  long long allowed_ = 0;  // bytes the budget was given time for
};

// Reads a chunked body, appending its data to `body`, which grows with the
// announced chunk sizes (bounded by `limit`). An empty body (a first size
// line of 0) is a complete body. Returns kChunkedRead, kChunkedFailed
// (malformed, truncated, stalled) or kChunkedTooLarge (the data passes
// `limit`; logged).
template <typename Buffer>
int RecvBodyChunkedCore(ReplyConn& conn, Buffer* body, long long limit, int timeoutSec) {
  if (!conn.Usable()) return kChunkedFailed;
  CSecureSock* secure = conn.Secure();
  CChunkedDecoder decoder(limit, secure != nullptr);
  ChunkedRead<Buffer> read(conn, decoder, body, SecondsToMs(timeoutSec));
  int result = kChunkedFailed;
  try {
    result = secure ? read.Buffered(*secure) : read.Peeked();
  } catch (const std::bad_alloc&) {
    LOG_AS("CMyHttp::RecvBodyChunked", "Memory allocation for a chunked body of %zu bytes failed.. thread= %u\r\n",
           body->size(), CurrentThreadId());
  }
  if (secure) secure->ReleaseReadAhead();
  return result;
}

// RecvBodyChunked into a byte vector: the data and a zero byte, `body`
// replaced only when the whole body was read.
int RecvChunkedBuffer(ReplyConn& conn, std::vector<char>* body, int timeoutSec) {
  std::vector<char> data;
  if (RecvBodyChunkedCore(conn, &data, CMyHttp::kMaxBodySize, timeoutSec) != kChunkedRead) return 0;
  data.push_back('\0');
  body->swap(data);
  return 1;
}

}  // namespace

int CMyHttp::GetContentLength(const std::string& header) { return GetHeaderContentLength(header); }

bool CMyHttp::IsChunked(const std::string& header) { return IsChunkedHeader(header); }

int CMyHttp::RecvHeader(SOCKET s, std::vector<char>* buffer, int* contentLength, int timeoutSec) {
  ReplyConn conn(s);
  return RecvHeaderCore(conn, buffer, contentLength, timeoutSec, "CMyHttp::RecvHeader");
}

int CMyHttp::RecvHeader(CSecureSock& secure, std::vector<char>* buffer, int* contentLength, int timeoutSec) {
  ReplyConn conn(secure);
  return RecvHeaderCore(conn, buffer, contentLength, timeoutSec, "CMyHttp::RecvHeader");
}

int CMyHttp::RecvHeader2(CSecureSock& secure, std::vector<char>* buffer, int* contentLength, int timeoutSec,
                         SockAbortFunc abort, void* user) {
  ReplyConn conn(secure, abort, user);
  return RecvHeaderCore(conn, buffer, contentLength, timeoutSec, "CMyHttp::RecvHeader2");
}

bool CMyHttp::RecvHeaderText(SOCKET s, std::string* header, int* contentLength, int timeoutSec) {
  std::vector<char> buffer;
  int length = RecvHeader(s, &buffer, contentLength, timeoutSec);
  if (length > 0) header->assign(buffer.data(), length);
  return length > 0;
}

bool CMyHttp::RecvHeaderText(CSecureSock& secure, std::string* header, int* contentLength, int timeoutSec) {
  std::vector<char> buffer;
  int length = RecvHeader(secure, &buffer, contentLength, timeoutSec);
  if (length > 0) header->assign(buffer.data(), length);
  return length > 0;
}

int CMyHttp::RecvBody(SOCKET s, std::vector<char>* buffer, int contentLength, int timeoutSec) {
  ReplyConn conn(s);
  return RecvBodyCore(conn, buffer, 0, contentLength, timeoutSec, "CMyHttp::RecvBody");
}

int CMyHttp::RecvBody(CSecureSock& secure, std::vector<char>* buffer, int contentLength, int timeoutSec) {
  ReplyConn conn(secure);
  return RecvBodyCore(conn, buffer, 0, contentLength, timeoutSec, "CMyHttp::RecvBody");
}

int CMyHttp::RecvBody2(CSecureSock& secure, std::vector<char>* buffer, int contentLength, int timeoutSec,
                       SockAbortFunc abort, void* user) {
  ReplyConn conn(secure, abort, user);
  return RecvBodyCore(conn, buffer, 0, contentLength, timeoutSec, "CMyHttp::RecvBody2");
}

int CMyHttp::RecvBodyChunked(SOCKET s, std::vector<char>* body, int timeoutSec) {
  ReplyConn conn(s);
  return RecvChunkedBuffer(conn, body, timeoutSec);
}

int CMyHttp::RecvBodyChunked(CSecureSock& secure, std::vector<char>* body, int timeoutSec) {
  ReplyConn conn(secure);
  return RecvChunkedBuffer(conn, body, timeoutSec);
}

bool CMyHttp::RecvBodyChunkedText(CSecureSock& secure, std::string* body, int timeoutSec) {
  ReplyConn conn(secure);
  body->clear();
  return RecvBodyChunkedCore(conn, body, kMaxBodySize, timeoutSec) == kChunkedRead;
}

int CMyHttp::RecvRequestBody(SOCKET s, int contentLength, bool chunked, int limit, int timeoutSec,
                             std::string* body) {
  body->clear();
  ReplyConn conn(s);
  ReadBudget budget(SecondsToMs(timeoutSec));
  conn.SetBudget(&budget);
  if (chunked) return RecvBodyChunkedCore(conn, body, limit, timeoutSec);
  if (contentLength <= 0) return 1;
  if (contentLength > limit) return -1;
  if (!RecvBodyCore(conn, body, 0, contentLength, timeoutSec, "CMyHttp::RecvBody")) return 0;
  body->resize(contentLength);
  return 1;
}

namespace {

// Reads header blocks until a final one: interim 1xx replies (RFC 9110
// 15.2; 101 is final) are read and dropped. The whole wait, interim replies
// included, is bounded by `conn`'s budget.
bool RecvFinalHeaderCore(ReplyConn& conn, std::string* header, int* contentLength, int timeoutSec) {
  std::vector<char> buffer;
  for (;;) {
    int length = RecvHeaderCore(conn, &buffer, contentLength, timeoutSec, "CMyHttp::RecvHeader");
    if (length <= 0) return false;
    int status = GetHeaderStatusCode(std::string_view(buffer.data(), length));
    if (status >= 100 && status < 200 && status != 101) continue;
    header->assign(buffer.data(), length);
    return true;
  }
}

}  // namespace

bool CMyHttp::RecvFinalHeaderText(CSecureSock& secure, std::string* header, int* contentLength, int timeoutSec,
                                  SockAbortFunc abort, void* user) {
  ReplyConn conn(secure, abort, user);
  ReadBudget budget(SecondsToMs(timeoutSec));
  conn.SetBudget(&budget);
  return RecvFinalHeaderCore(conn, header, contentLength, timeoutSec);
}

int CMyHttp::RecvReplyText(CSecureSock& secure, std::string* reply, int timeoutSec) {
  reply->clear();
  ReplyConn conn(secure);
  if (!conn.Usable()) return 0;
  std::string header;
  int contentLength = 0;
  ReadBudget headerBudget(SecondsToMs(timeoutSec));
  conn.SetBudget(&headerBudget);
  if (!RecvFinalHeaderCore(conn, &header, &contentLength, timeoutSec)) return 0;
  *reply = header;
  ReadBudget bodyBudget(SecondsToMs(timeoutSec));  // RecvBodyCore and the chunk reader allow for the size
  conn.SetBudget(&bodyBudget);
  if (contentLength > 0) {
    if (!RecvBodyCore(conn, reply, header.size(), contentLength, timeoutSec, "CMyHttp::RecvBody")) {
      reply->resize(header.size());
      return 0;
    }
    // The reply text ends at the body's first zero byte.
    size_t zero = reply->find('\0', header.size());
    if (zero != std::string::npos) reply->resize(zero);
  } else if (IsChunkedHeader(header)) {
    if (RecvBodyChunkedCore(conn, reply, kMaxBodySize, timeoutSec) != kChunkedRead) {
      reply->resize(header.size());
      return 0;
    }
    size_t zero = reply->find('\0', header.size());
    if (zero != std::string::npos) reply->resize(zero);
  }
  return 1;
}

int CMyHttp::RecvPartHeader(CSecureSock& conn, std::vector<char>* buffer, int* contentLength, CThread* owner) {
  constexpr int kPartWaitMs = 1000;
  constexpr int kFirstPartBuffer = 8192;
  if (buffer->empty()) buffer->assign(kFirstPartBuffer, '\0');
  CDeadline deadline(kPartWaitMs);
  ReplyConn reader(conn, &CThread::IsStopRequested, owner);
  int size = static_cast<int>(buffer->size());
  int length = 0;
  for (;;) {
    if (!conn.IsUsable()) return 0;
    bool closed = reader.PeerClosed();
    int n = conn.Read(buffer->data(), size - 1, MSG_PEEK, kPartWaitMs, &CThread::IsStopRequested, owner);
    if (n <= 0 || reader.Aborted()) return 0;
    const void* found = memmem(buffer->data(), n, "\r\n\r\n", 4);
    if (found) {
      length = static_cast<int>(static_cast<const char*>(found) - buffer->data()) + 4;
      break;
    }
    if (n >= size - 1) {
      GATE_LOG(1, "ERROR - Part header is longer than %d bytes.\r\n", size - 2);
      return 0;
    }
    if (closed || deadline.Passed()) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPeekPauseMs));
  }
  if (length <= 0 || length >= size) return 0;
  if (!reader.ReadExact(buffer->data(), length, kPartWaitMs)) return 0;
  (*buffer)[length] = '\0';
  if (!strstr(buffer->data(), "\r\n\r\n")) return 0;
  int partLength = GetHeaderContentLength(std::string_view(buffer->data(), length));
  if (partLength > kMaxBodySize) {
    GATE_LOG(1, "ERROR - Content-Length %d is above the limit of %d bytes.\r\n", partLength, kMaxBodySize);
    return 0;
  }
  if (partLength >= size) buffer->resize(partLength + 1, '\0');  // the header text stays at the start
  if (contentLength) *contentLength = partLength;
  return length;
}

int CMyHttp::RecvPartBody(CSecureSock& conn, std::vector<char>* buffer, int length, CThread* owner) {
  constexpr int kPartBodyMs = 3000;
  if (!conn.IsUsable() || length < 0 || length > kMaxBodySize) return 0;
  if (static_cast<int>(buffer->size()) <= length) buffer->assign(length + 1, '\0');
  CDeadline deadline(kPartBodyMs);
  int total = 0;
  while (total < length) {
    int n = conn.Read(buffer->data() + total, length - total, 0, std::max(deadline.RemainingMs(), 1),
                      &CThread::IsStopRequested, owner);
    if (n <= 0 || CThread::IsStopRequested(owner) || deadline.Passed()) return 0;
    total += n;
  }
  (*buffer)[total] = '\0';
  return 1;
}

int CMyHttp::RecvBodyText(CSecureSock& secure, std::string* text, int contentLength, int timeoutSec) {
  ReplyConn conn(secure);
  size_t offset = text->size();
  if (!RecvBodyCore(conn, text, offset, contentLength, timeoutSec, "CMyHttp::RecvBody")) {
    text->resize(offset);
    return 0;
  }
  text->resize(offset + contentLength);
  return 1;
}
