// CChunkedDecoder: the framing of a chunked body read as a stream of bytes.
//
// The decoder does no I/O: a reader hands it the bytes it has, in pieces of
// any size split at any byte, and the decoder appends the chunks' data to the
// body and says how many of the bytes belong to the body. It never takes a
// byte past the body's end, so a reader can leave the rest (the next message
// of a kept-alive connection) where it found it.
//
// A size line is hexadecimal digits (blanks before them, an extension after
// a ';' or a blank), ending with CR LF, at most kLineArea - 3 bytes before its
// CR LF. The last chunk (size 0) ends the body; with `readTrailer` the
// trailer that follows it (header lines up to an empty line, at most
// kTrailerArea bytes) is taken too, otherwise the body ends right after the
// last chunk's size line.
#pragma once

#include <stddef.h>

#include <string_view>

class CChunkedDecoder {
 public:
  static constexpr int kLineArea = 256;
  static constexpr int kTrailerArea = 4096;

  enum class Status {
    kMore,         // the body goes on: feed more bytes
    kDone,         // the body (and its trailer, when asked) is complete
    kEmptyLine,    // a size line without a digit or anything else
    kLongLine,     // a size line longer than the decoder accepts
    kBadLine,      // a size line that is not a size (Line() holds it)
    kNoCrLf,       // a chunk's data not followed by CR LF (ChunkSize() is its size)
    kTooLarge,     // the data would pass the limit (ChunkSize() is the chunk's size)
    kLongTrailer,  // the trailer passed kTrailerArea bytes
  };

  // `limit`: most data bytes the body may hold.
  CChunkedDecoder(long long limit, bool readTrailer) : limit_(limit), readTrailer_(readTrailer) {}

  // Takes bytes from `data` and appends the chunks' data to `body` (a
  // std::string or a std::vector<char>; what it held before stays in front).
  // Returns how many bytes were taken: all of them while the status stays
  // kMore, fewer when the body ended or failed within them. The body's
  // capacity grows with the announced chunk sizes (at least doubling, at most
  // to the limit), so it is not copied once per chunk.
  template <typename Buffer>
  size_t Feed(const char* data, size_t size, Buffer* body);

  Status status() const { return status_; }
  // True once the last chunk was read and only the trailer is left.
  bool InTrailer() const { return state_ == State::kTrailer; }
  // Data bytes of the current chunk not yet taken (0 outside a chunk's data).
  long long DataLeft() const { return state_ == State::kData ? left_ : 0; }
  // The caller appended `n` (at most DataLeft()) data bytes to the body itself.
  void DataTaken(long long n);
  // The sum of the chunk sizes announced so far.
  long long Announced() const { return announced_; }
  // The size of the chunk read last.
  long long ChunkSize() const { return chunk_; }
  // The size line held when the status is kBadLine (without its CR LF).
  std::string_view Line() const { return std::string_view(line_, lineLength_ > 0 ? lineLength_ - 1 : 0); }

 private:
  enum class State { kLine, kData, kDataCr, kDataLf, kTrailer };

  // A size line is complete in line_ (with its CR). Sets the next state or a
  // failure status.
  template <typename Buffer>
  void EndLine(Buffer* body);
  // The common case of a body of small chunks: takes every whole chunk
  // (short size line, data, CR LF) from `p` on, without the line buffer, and
  // returns where the first other byte stands.
  template <typename Buffer>
  const char* TakeWholeChunks(const char* p, const char* end, Buffer* body);
  // Makes room in `body` for `size` more data bytes.
  template <typename Buffer>
  void Reserve(long long size, Buffer* body) const;
  // Starts a chunk of `size` data bytes. False (status set) when it does not fit.
  template <typename Buffer>
  bool StartChunk(long long size, Buffer* body);

  const long long limit_;
  const bool readTrailer_;
  Status status_ = Status::kMore;
  State state_ = State::kLine;
  long long left_ = 0;       // data bytes of the current chunk still to come
  long long total_ = 0;      // data bytes taken into the body
  long long announced_ = 0;  // sum of the chunk sizes read
  long long chunk_ = 0;      // the last chunk's size
  char line_[kLineArea];     // the size line being read (with its CR)
  int lineLength_ = 0;
  int trailerBytes_ = 0;     // trailer bytes taken
  int trailerLine_ = 0;      // bytes of the current trailer line before its LF
  char last_ = 0;            // the trailer's byte before the current one
};

// Parses a chunk-size line (without its CR LF): hexadecimal digits, then
// optional blanks and extensions. False when no digit leads, another byte
// follows the digits, or the size passes INT32_MAX.
bool ParseChunkSize(std::string_view line, long long* size);
