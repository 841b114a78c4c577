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

// Size lines longer than this are read byte by byte (their length pays for it).
constexpr long long kShortLine = 128;

// When `p` starts a size line (as the byte reader takes it: up to the first
// CR LF) of at most kShortLine bytes that ParseChunkSize reads, followed by all
// the chunk's data and its CR LF before `end`: the chunk's size, else 0 (the
// line is then read byte by byte, which gives the same size or the same
// error; the last chunk, of size 0, is read so too). `data` is set to where
// the data starts.
long long WholeChunkAt(const char* p, const char* end, const char** data) {
  const char* const lineEnd = end - p > kShortLine ? p + kShortLine : end;
  const char* q = p;
  while (q + 1 < lineEnd && (q[0] != '\r' || q[1] != '\n')) ++q;
  long long value = 0;
  if (q + 1 >= lineEnd || !ParseChunkSize(std::string_view(p, static_cast<size_t>(q - p)), &value)) return 0;
  const char* at = q + 2;
  if (end - at < value + 2 || at[value] != '\r' || at[value + 1] != '\n') return 0;
  *data = at;
  return value;
}

}  // namespace

template <typename Buffer>
const char* CChunkedDecoder::TakeWholeChunks(const char* p, const char* end, Buffer* body) {
  const char* at = nullptr;
  long long next = WholeChunkAt(p, end, &at);  // the size of the chunk at `p`
  if (next == 0 || next > limit_ - total_) return p;
  // The data of the chunks in hand is shorter than the bytes in hand: room for
  // all of it first, then plain stores (no growth check per chunk). The body
  // is lengthened by rounds of input that double from 256 bytes (or hold the
  // round's first chunk) while the chunks fill them, so that a few chunks
  // between lines read byte by byte do not each pay for lengthening it by all
  // the bytes in hand.
  const size_t old = body->size();
  Reserve(end - p, body);
  const long long room = limit_ - total_;
  long long taken = 0;
  long long last = 0;  // the size of the last chunk taken
  for (long long round = 256;; round *= 2) {
    const char* const stop = std::min(end, std::max(p + std::min<long long>(round, end - p), at + next + 2));
    body->resize(old + static_cast<size_t>(taken + (stop - p)));
    char* const start = body->data() + old;
    char* out = start + taken;
    for (;;) {
      long long value = 0;
      at = p + 3;
      if (stop - p >= 24 && p[1] == '\r' && p[2] == '\n') {
        // A size of one digit: the data (under 16 bytes) moves as a block of
        // 16, so tiny chunks of mixed sizes cost no mispredicted branch. The
        // bytes past the data are written over by the next chunk's data or
        // cut off at the end; they stay within this round's bytes, since the
        // chunks' data is shorter than their bytes.
        value = HexDigitValue(p[0]);
        if (value <= 0 || value > room - (out - start) || at[value] != '\r' || at[value + 1] != '\n') break;
        memcpy(out, at, 16);
      } else {
        value = WholeChunkAt(p, stop, &at);
        if (value == 0 || value > room - (out - start)) break;
        memcpy(out, at, static_cast<size_t>(value));
      }
      out += value;
      last = value;
      p = at + value + 2;
    }
    taken = out - start;
    // On while whole chunks follow beyond this round.
    if (stop == end) break;
    next = WholeChunkAt(p, end, &at);
    if (next == 0 || next > room - taken) break;
  }
  if (last) chunk_ = last;
  announced_ += taken;
  total_ += taken;
  body->resize(old + static_cast<size_t>(taken));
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
