// The chunk framing read as a byte stream: every framing gives the same body,
// the same end and the same error wherever the bytes are cut, and the decoder
// never takes a byte past the body.
#include "net/ChunkedDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Status = CChunkedDecoder::Status;

std::string Times(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

struct Outcome {
  Status status;
  std::string body;
  size_t taken;  // bytes of the input taken
  long long chunkSize;
  std::string line;
};

// Feeds `input` cut at `cut` (two pieces), or byte by byte when `cut` is npos.
template <typename Buffer>
Outcome Decode(const std::string& input, size_t cut, bool readTrailer, long long limit) {
  CChunkedDecoder decoder(limit, readTrailer);
  Buffer body;
  size_t taken = 0;
  auto feed = [&](size_t from, size_t to) {
    while (from < to && decoder.status() == Status::kMore) {
      size_t piece = cut == std::string::npos ? 1 : to - from;
      size_t n = decoder.Feed(input.data() + from, piece, &body);
      taken += n;
      if (n < piece) return;
      from += piece;
    }
  };
  if (cut == std::string::npos) {
    feed(0, input.size());
  } else {
    feed(0, cut);
    if (taken == cut) feed(cut, input.size());
  }
  return {decoder.status(), std::string(body.begin(), body.end()), taken, decoder.ChunkSize(),
          std::string(decoder.Line())};
}

const std::string kNext = "HTTP/1.1 200 OK\r\n";  // what follows a body on a kept-alive connection

struct Framing {
  const char* name;
  std::string input;
  std::string body;
  size_t bodyEnd;     // bytes of the body through the last chunk's size line
  size_t trailerEnd;  // bytes of the body through its trailer
};

std::vector<Framing> Framings() {
  const std::string longLine = "3;" + std::string(251, 'e');  // the longest line taken: 253 bytes and CR LF
  const std::string many = Times("1\r\nx\r\n", 40) + Times("1f\r\n" + std::string(31, 'y') + "\r\n", 3);
  return {
      {"one chunk", "5\r\nhello\r\n0\r\n\r\n" + kNext, "hello", 13, 15},
      {"extension", "a;ext=1\r\n0123456789\r\n0\r\n\r\n" + kNext, "0123456789", 24, 26},
      {"trailer", "3\r\nabc\r\n0\r\nX-T: 1\r\nY: 2\r\n\r\n" + kNext, "abc", 11, 27},
      {"size forms", " 00000003\r\nabc\r\nF\r\n" + std::string(15, 'z') + "\r\n0000\r\n\r\n" + kNext,
       "abc" + std::string(15, 'z'), 42, 44},
      {"empty body", "0\r\n\r\n" + kNext, "", 3, 5},
      {"data holds CR LF", "4\r\n\r\n\r\n\r\n0\r\n\r\n" + kNext, "\r\n\r\n", 12, 14},
      {"longest line", longLine + "\r\nabc\r\n0\r\n\r\n" + kNext, "abc", longLine.size() + 10,
       longLine.size() + 12},
      {"many small", many + "0\r\n\r\n" + kNext, std::string(40, 'x') + std::string(93, 'y'), many.size() + 3,
       many.size() + 5},
  };
}

TEST(ChunkedDecoder, EveryFramingReadsTheSameWhereverItIsCut) {
  for (const Framing& f : Framings()) {
    for (bool readTrailer : {false, true}) {
      const size_t end = readTrailer ? f.trailerEnd : f.bodyEnd;
      ASSERT_LE(end, f.input.size()) << f.name;
      for (size_t cut = 0; cut <= f.input.size(); ++cut) {
        Outcome o = Decode<std::string>(f.input, cut, readTrailer, 1 << 20);
        EXPECT_EQ(o.status, Status::kDone) << f.name << " cut " << cut;
        EXPECT_EQ(o.body, f.body) << f.name << " cut " << cut;
        EXPECT_EQ(o.taken, end) << f.name << " cut " << cut << " trailer " << readTrailer;
      }
      Outcome bytes = Decode<std::vector<char>>(f.input, std::string::npos, readTrailer, 1 << 20);
      EXPECT_EQ(bytes.status, Status::kDone) << f.name;
      EXPECT_EQ(bytes.body, f.body) << f.name;
      EXPECT_EQ(bytes.taken, end) << f.name;
    }
  }
}

TEST(ChunkedDecoder, MalformedFramingFailsTheSameWhereverItIsCut) {
  const std::string ones = Times("1\r\na\r\n", 5);
  struct Case {
    const char* name;
    std::string input;
    long long limit;
    Status status;
    long long chunkSize;  // for kNoCrLf and kTooLarge
    std::string line;     // for kBadLine
  } cases[] = {
      {"not hex", "zz\r\nabc\r\n0\r\n\r\n", 1000, Status::kBadLine, 0, "zz"},
      {"not hex after chunks", ones + "3x\r\nabc\r\n0\r\n\r\n", 1000, Status::kBadLine, 0, "3x"},
      {"bare CR in line", "3\rx\r\nabc\r\n", 1000, Status::kBadLine, 0, "3\rx"},
      {"empty line", "\r\nabc\r\n0\r\n\r\n", 1000, Status::kEmptyLine, 0, ""},
      {"line one byte too long", "3;" + std::string(252, 'e') + "\r\nabc\r\n0\r\n\r\n", 1000, Status::kLongLine, 0,
       ""},
      {"no CR LF after data", ones + "3\r\nabcXY0\r\n\r\n", 1000, Status::kNoCrLf, 3, ""},
      {"LF alone after data", "3\r\nabc\nX0\r\n\r\n", 1000, Status::kNoCrLf, 3, ""},
      {"above INT32_MAX", "80000000\r\n", 1000, Status::kBadLine, 0, "80000000"},
      {"above the limit", "7fffffff\r\nabc", 1000, Status::kTooLarge, 0x7fffffff, ""},
      {"small chunks pass the limit", ones + "1\r\nb\r\n", 5, Status::kTooLarge, 1, ""},
      {"trailer too long", "1\r\na\r\n0\r\nX: " + std::string(5000, 't') + "\r\n\r\n", 1000, Status::kLongTrailer,
       0, ""},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.input.size(); cut += c.input.size() > 600 ? 97 : 1) {
      Outcome o = Decode<std::string>(c.input, cut, true, c.limit);
      EXPECT_EQ(o.status, c.status) << c.name << " cut " << cut;
      if (c.status == Status::kNoCrLf || c.status == Status::kTooLarge) {
        EXPECT_EQ(o.chunkSize, c.chunkSize) << c.name;
      }
      if (c.status == Status::kBadLine) {
        EXPECT_EQ(o.line, c.line) << c.name;
      }
    }
  }
}

// A body cut short is neither complete nor failed: the reader decides (the
// connection closed or stalled).
TEST(ChunkedDecoder, TruncatedBodyAsksForMore) {
  for (const std::string& input : {std::string("10\r\nabc"), std::string("3\r\nabc\r\n"), std::string("3\r\nabc\r"),
                                    std::string("3\r\nabc\r\n0\r\nX: 1\r\n")}) {
    Outcome o = Decode<std::string>(input, input.size() / 2, true, 1000);
    EXPECT_EQ(o.status, Status::kMore) << input;
    EXPECT_EQ(o.taken, input.size()) << input;
  }
}

// Data written to the body is what the chunks held, in order, whatever the
// mix of short and long chunks in one piece (the short ones are taken in one
// pass, the others byte by byte or whole).
TEST(ChunkedDecoder, MixedChunkSizesInOnePiece) {
  std::string input;
  std::string expected;
  for (int size : {1, 7, 8, 9, 255, 4096, 1, 70000, 2, 0x123456}) {
    char line[16];
    snprintf(line, sizeof(line), "%x\r\n", size);
    std::string data(static_cast<size_t>(size), static_cast<char>('a' + size % 26));
    input += line + data + "\r\n";
    expected += data;
  }
  input += "0\r\n\r\n";
  Outcome o = Decode<std::vector<char>>(input, 0, true, 64 << 20);
  EXPECT_EQ(o.status, Status::kDone);
  EXPECT_TRUE(o.body == expected);
  EXPECT_EQ(o.taken, input.size());
}

// Bodies of many small chunks read from one large piece, where a chunk of
// under 16 bytes is moved as a block of 16: whatever the sizes, data that
// looks like framing, a fault part way or the limit, the outcome is the one
// of reading the same bytes one by one.
TEST(ChunkedDecoder, LargePiecesReadAsByteByByte) {
  uint32_t seed = 12345;
  auto random = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  auto chunk = [](const std::string& line, const std::string& data) { return line + "\r\n" + data + "\r\n"; };
  auto sized = [&](size_t size) {
    char line[16];
    snprintf(line, sizeof(line), "%zx", size);
    std::string data;
    for (size_t i = 0; i < size; ++i) data += "\r\nab1;9 xZ"[random(11)];
    return chunk(line, data);
  };
  std::string same = Times("1\r\nx\r\n", 6000);
  std::string mixed;
  while (mixed.size() < 40000) mixed += sized(1 + random(15));
  // Data that holds whole small chunks: places that look like chunk starts
  // but are not.
  std::string lookalike;
  while (lookalike.size() < 40000) {
    lookalike += random(2) ? chunk("c", "1\r\nb\r\n1\r\nb\r\n") : sized(1 + random(3));
  }
  std::string forms;
  while (forms.size() < 40000) {
    switch (random(9)) {
      case 0: forms += sized(16 + random(300)); break;
      case 1: forms += chunk("5;x=1", "abcde"); break;
      case 2: forms += chunk("01", "q"); break;
      case 3: forms += chunk(" \t2", "qr"); break;
      case 4: forms += chunk("2\t;y", "st"); break;
      // A bare CR inside the line; in the second, what follows it would read
      // as the chunk's data if the line ended at a CR alone.
      case 5: forms += random(2) ? chunk("3;a\rb", "uvw") : chunk("1;\rQD", "z"); break;
      case 6: forms += chunk("000000004", "wxyz"); break;
      case 7: forms += chunk("1;" + std::string(random(2) ? 124 : 220, 'e'), "z"); break;  // long lines
      default: forms += sized(1 + random(15)); break;
    }
  }
  const std::string end = "0\r\nX: 1\r\n\r\n" + kNext;
  // Four runs of 1,037 bytes, each a chunk of 1 KiB and one of a byte (the
  // last run holds the end): the block moved for the byte must not spoil
  // the data before or after it.
  const std::string tiny = "1\r\nx\r\n";
  std::string letters;
  for (int i = 0; i < 1024; ++i) letters += static_cast<char>('g' + i % 20);
  std::string runs = Times("400\r\n" + letters + "\r\n" + tiny, 3) + "3e4\r\n" + letters.substr(0, 996) +
                         "\r\n" + tiny + end;
  ASSERT_EQ(runs.size(), 4 * 1037u);
  // One chunk of 18 KiB whose data is all small chunks: it must come out
  // whole, however much of it looks like framing.
  const std::string inner = Times("1\r\nb\r\n5\r\nlmnop\r\n", 1024);
  char innerLine[16];
  snprintf(innerLine, sizeof(innerLine), "%zx", inner.size());
  const std::string spanning = chunk(innerLine, inner) + same.substr(0, 600);
  struct Body {
    const char* name;
    std::string input;
  } bodies[] = {
      {"tiny chunks of one size", same + end},
      {"tiny chunks of mixed sizes", mixed + end},
      {"data that looks like framing", lookalike + end},
      {"longer sizes, extensions, leading zeros", forms + end},
      {"no CR LF after a chunk part way", mixed.substr(0, 30000) + "3\r\nabcX\r\n" + mixed + end},
      {"bad size line part way", same.substr(0, 25002) + "zz\r\n" + same + end},
      {"last chunk part way", same.substr(0, 12000) + end + same},
      {"a tiny chunk after each long one", runs},
      {"cut short after whole chunks", mixed},
      {"one long chunk holding look-alike chunks", spanning + end},
  };
  for (const Body& b : bodies) {
    const Outcome reference = Decode<std::string>(b.input, std::string::npos, true, 1 << 20);
    long long data = static_cast<long long>(reference.body.size());
    for (long long limit : {1LL << 20, data, data - 1, data / 2}) {
      const Outcome expected = Decode<std::string>(b.input, std::string::npos, true, limit);
      for (size_t cut : {size_t{0}, size_t{4099}, b.input.size() / 2 + 1, b.input.size() - 9}) {
        const Outcome o = Decode<std::vector<char>>(b.input, cut, true, limit);
        const std::string where = std::string(b.name) + ", limit " + std::to_string(limit) + ", cut " +
                                  std::to_string(cut);
        EXPECT_EQ(o.status, expected.status) << where;
        EXPECT_TRUE(o.body == expected.body) << where;
        EXPECT_EQ(o.taken, expected.taken) << where;
        EXPECT_EQ(o.chunkSize, expected.chunkSize) << where;
        EXPECT_EQ(o.line, expected.line) << where;
      }
    }
  }
}

}  // namespace
