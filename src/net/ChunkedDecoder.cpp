#include "net/ChunkedDecoder.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/StringUtil.h"

bool ParseChunkSize(std::string_view line, long long* size) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  long long value = 0;
  size_t digits = 0;
  for (; i < line.size(); ++i, ++digits) {
    const int d = HexDigitValue(line[i]);
    if (d < 0) break;
    value = value * 16 + d;
    if (value > INT32_MAX) return false;
  }
  if (digits == 0) return false;
  if (i < line.size() && line[i] != ';' && line[i] != ' ' && line[i] != '\t') return false;
  *size = value;
  return true;
}

void CChunkedDecoder::DataTaken(long long n) {
  left_ -= n;
  total_ += n;
  if (left_ == 0) state_ = State::kDataCr;
}

template <typename Buffer>
void CChunkedDecoder::Reserve(long long size, Buffer* body) const {
  // Room for the whole chunk (and a closing zero byte), at least doubling.
  const size_t need = body->size() + static_cast<size_t>(size) + 1;
  if (need <= body->capacity()) return;
  const size_t cap = static_cast<size_t>(std::min<long long>(
      static_cast<long long>(body->capacity()) * 2, static_cast<long long>(body->size()) + limit_ - total_ + 1));
  body->reserve(std::max(need, cap));
}

template <typename Buffer>
bool CChunkedDecoder::StartChunk(long long size, Buffer* body) {
  chunk_ = size;
  if (size > limit_ - total_) {
    status_ = Status::kTooLarge;
    return false;
  }
  announced_ += size;
  Reserve(size, body);
  left_ = size;
  state_ = State::kData;
  return true;
}

template <typename Buffer>
void CChunkedDecoder::EndLine(Buffer* body) {
  const std::string_view line = Line();
  if (line.empty()) {
    status_ = Status::kEmptyLine;
    return;
  }
  long long size = 0;
  if (!ParseChunkSize(line, &size)) {
    status_ = Status::kBadLine;
    return;
  }
  lineLength_ = 0;
  if (size > 0) {
    StartChunk(size, body);
    return;
  }
  chunk_ = 0;
  if (!readTrailer_) {
    status_ = Status::kDone;
    return;
  }
  state_ = State::kTrailer;
  last_ = 0;
}

namespace {

// When `p` starts a size line of one to seven hexadecimal digits and its CR
// LF, followed by all the chunk's data and its CR LF before `end`: the
// chunk's size, else 0 (the line is then read byte by byte, which gives the
// same size for such a line). `data` is set to where the data starts.
long long WholeChunkAt(const char* p, const char* end, const char** data) {
  long long value = 0;
  const char* q = p;
  for (; q < end && q - p < 7; ++q) {
    const int d = HexDigitValue(*q);
    if (d < 0) break;
    value = value * 16 + d;
  }
  if (q == p || end - q < 2 || q[0] != '\r' || q[1] != '\n') return 0;
  const char* at = q + 2;
  if (end - at < value + 2 || at[value] != '\r' || at[value + 1] != '\n') return 0;
  *data = at;
  return value;
}

}  // namespace

template <typename Buffer>
const char* CChunkedDecoder::TakeWholeChunks(const char* p, const char* end, Buffer* body) {
  const char* at = nullptr;
  long long value = WholeChunkAt(p, end, &at);
  if (value == 0 || value > limit_ - total_) return p;
  // The data of the chunks in hand is shorter than the bytes in hand: room
  // for all of it first, then plain stores (no growth check per chunk).
  const size_t old = body->size();
  Reserve(end - p, body);
  body->resize(old + static_cast<size_t>(end - p));
  char* const start = body->data() + old;
  char* out = start;
  long long total = total_;
  const long long room = limit_;
  long long last = 0;
  do {
    if (value <= 8) {
      for (long long k = 0; k < value; ++k) out[k] = at[k];
    } else {
      memcpy(out, at, static_cast<size_t>(value));
    }
    out += value;
    total += value;
    last = value;
    p = at + value + 2;
  } while (p < end && (value = WholeChunkAt(p, end, &at)) > 0 && value <= room - total);
  chunk_ = last;
  announced_ += total - total_;
  total_ = total;
  body->resize(old + static_cast<size_t>(out - start));
  return p;
}

template <typename Buffer>
size_t CChunkedDecoder::Feed(const char* data, size_t size, Buffer* body) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end && status_ == Status::kMore) {
    switch (state_) {
      case State::kLine: {
        if (lineLength_ == 0) {
          p = TakeWholeChunks(p, end, body);
          if (p == end) break;
        }
        const char c = *p++;
        if (c == '\n' && lineLength_ > 0 && line_[lineLength_ - 1] == '\r') {
          EndLine(body);
          break;
        }
        if (lineLength_ >= kLineArea - 2) {
          status_ = Status::kLongLine;
          break;
        }
        line_[lineLength_++] = c;
        break;
      }
      case State::kData: {
        const size_t take = static_cast<size_t>(std::min<long long>(left_, end - p));
        body->insert(body->end(), p, p + take);
        p += take;
        DataTaken(static_cast<long long>(take));
        break;
      }
      case State::kDataCr:
      case State::kDataLf: {  // the CR LF after a chunk's data
        const bool cr = state_ == State::kDataCr;
        if (*p++ != (cr ? '\r' : '\n')) {
          status_ = Status::kNoCrLf;
          break;
        }
        state_ = cr ? State::kDataLf : State::kLine;
        break;
      }
      case State::kTrailer: {
        const char c = *p++;
        if (++trailerBytes_ > kTrailerArea) {
          status_ = Status::kLongTrailer;
          break;
        }
        if (c == '\n' && last_ == '\r') {
          if (trailerLine_ == 1) status_ = Status::kDone;  // the empty line (its CR alone)
          trailerLine_ = 0;
          last_ = 0;
          break;
        }
        ++trailerLine_;
        last_ = c;
        break;
      }
    }
  }
  return static_cast<size_t>(p - data);
}

template size_t CChunkedDecoder::Feed(const char*, size_t, std::string*);
template size_t CChunkedDecoder::Feed(const char*, size_t, std::vector<char>*);
