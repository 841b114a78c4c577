// fuzz-libs: gate_net
// The chunk framing decoder on arbitrary bytes, fed once whole and once in
// pieces whose sizes the first byte picks. The pieces must give the same
// status, the same count of bytes taken and the same body as the whole; no
// body may be longer than its input or its limit, and no status may end in
// the middle of bytes the decoder said it took.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "net/ChunkedDecoder.h"

namespace {

struct Outcome {
  CChunkedDecoder::Status status;
  size_t taken;
  std::vector<char> body;
};

// Feeds `size` bytes in pieces of `step` (the whole when step is 0) until the
// decoder stops asking for more.
Outcome Decode(const char* data, size_t size, size_t step, long long limit, bool trailer) {
  CChunkedDecoder decoder(limit, trailer);
  Outcome out{CChunkedDecoder::Status::kMore, 0, {}};
  while (out.taken < size && decoder.status() == CChunkedDecoder::Status::kMore) {
    size_t piece = step == 0 ? size - out.taken : std::min(step, size - out.taken);
    size_t took = decoder.Feed(data + out.taken, piece, &out.body);
    if (took > piece) __builtin_trap();
    if (took < piece && decoder.status() == CChunkedDecoder::Status::kMore) __builtin_trap();
    out.taken += took;
  }
  out.status = decoder.status();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  const size_t step = 1 + data[0] % 64;
  const bool trailer = (data[1] & 1) != 0;
  const long long limit = (data[1] & 2) != 0 ? 64 : 1 << 20;
  const char* text = reinterpret_cast<const char*>(data + 2);
  size -= 2;

  Outcome whole = Decode(text, size, 0, limit, trailer);
  Outcome pieces = Decode(text, size, step, limit, trailer);
  if (whole.body.size() > size || whole.body.size() > static_cast<size_t>(limit)) __builtin_trap();
  if (whole.status != pieces.status || whole.taken != pieces.taken || whole.body != pieces.body) __builtin_trap();
  return 0;
}
