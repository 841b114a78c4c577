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

// One pass over whole chunks: each Step takes the chunk at `pos` when it is
// whole before `end`, copying its data to `out`.
struct ChunkWalk {
  const char* pos;
  char* out;
  long long last = 0;  // the size of the last chunk taken, 0 before the first

  // Takes the chunk at `pos` when it is whole and its data at most `room`
  // bytes. While `pos` lies 24 bytes or more before `spare`, a chunk under
  // 16 bytes is moved as a block of 16 (tiny chunks of mixed sizes then cost
  // no mispredicted branch): the bytes written past its data stay short of
  // where the data of the bytes from `spare` on goes.
  [[gnu::always_inline]] bool Step(const char* end, const char* spare, long long room) {
    const char* at = pos + 3;
    long long value = 0;
    if (spare - pos >= 24 && pos[1] == '\r' && pos[2] == '\n') {
      value = HexDigitValue(pos[0]);
      if (value <= 0 || value > room || at[value] != '\r' || at[value + 1] != '\n') return false;
      memcpy(out, at, 16);
    } else {
      value = WholeChunkAt(pos, end, &at);
      if (value == 0 || value > room) return false;
      memcpy(out, at, static_cast<size_t>(value));
    }
    out += value;
    last = value;
    pos = at + value + 2;
    return true;
  }
};

// Bytes in hand from which four passes run at once (below, one pass).
constexpr long long kParallelBytes = 4096;

// Where to start a pass near `from` (at least 2 bytes into the text): the
// first place within 64 bytes, after a CR LF, that starts a whole chunk; null
// when there is none.
const char* ChunkStartNear(const char* from, const char* end) {
  const char* at = nullptr;
  for (const char* q = from; q < end && q < from + 64; ++q) {
    if (q[-2] == '\r' && q[-1] == '\n' && WholeChunkAt(q, end, &at) > 0) return q;
  }
  return nullptr;
}

// Takes the whole chunks from `p` (a chunk's start) on, with no limit, as
// `walk` would alone, but as four passes at once: a pass waits on each size
// it reads for where the next chunk starts, so passes begun at later places
// that look like chunk starts run beside the first. A pass counts only when
// the pass before it, counting too, ended exactly where it began; its data is
// then moved behind that pass's. The data of the bytes before a place is
// shorter than they are, so each pass writes at its start's offset from `p`
// (from `start` on). A pass takes only chunks that end before the next
// pass's start, so its data stays within its own share of `start` and never
// reaches the data of another pass, counted or not. `walk` (at `p` and
// `start`) ends where the passes that count ended.
void TakeChunksInParallel(const char* p, const char* end, char* start, ChunkWalk* walk) {
  constexpr int kWalks = 4;
  constexpr long long kNoLimit = INT64_MAX;
  ChunkWalk walks[kWalks] = {*walk, *walk, *walk, *walk};
  const char* stops[kWalks];
  for (int i = 1; i < kWalks; ++i) {
    const char* begin = ChunkStartNear(p + (end - p) / kWalks * i, end);
    if (!begin) return;  // (the places lie over 64 bytes apart, so the starts rise)
    walks[i] = {begin, start + (begin - p)};
    stops[i - 1] = begin;
  }
  stops[kWalks - 1] = end;
  ChunkWalk a = walks[0], b = walks[1], c = walks[2], d = walks[3];
  while (a.pos < stops[0] && b.pos < stops[1] && c.pos < stops[2] && d.pos < stops[3]) {
    // Each pass steps whether or not the one before it could.
    const int moved = static_cast<int>(a.Step(stops[0], stops[0], kNoLimit)) &
                      static_cast<int>(b.Step(stops[1], stops[1], kNoLimit)) &
                      static_cast<int>(c.Step(stops[2], stops[2], kNoLimit)) &
                      static_cast<int>(d.Step(stops[3], stops[3], kNoLimit));
    if (!moved) break;
  }
  walks[0] = a;
  walks[1] = b;
  walks[2] = c;
  walks[3] = d;
  for (int i = 0; i < kWalks; ++i) {
    while (walks[i].pos < stops[i] && walks[i].Step(stops[i], stops[i], kNoLimit)) {
    }
  }
  *walk = walks[0];
  for (int i = 1; i < kWalks && walk->pos == stops[i - 1]; ++i) {
    char* from = start + (stops[i - 1] - p);
    const size_t length = static_cast<size_t>(walks[i].out - from);
    memmove(walk->out, from, length);
    walk->out += length;
    if (walks[i].last) walk->last = walks[i].last;
    walk->pos = walks[i].pos;
  }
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
  ChunkWalk walk{p, start};
  // Too few bytes to pass the limit even if all were data: four passes at
  // once first.
  if (end - p >= kParallelBytes && end - p <= limit_ - total_) TakeChunksInParallel(p, end, start, &walk);
  while (walk.Step(end, end, limit_ - total_ - (walk.out - start))) {
  }
  const long long taken = walk.out - start;
  if (walk.last) chunk_ = walk.last;
  announced_ += taken;
  total_ += taken;
  body->resize(old + static_cast<size_t>(taken));
  return walk.pos;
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
