// The HTTP client and its reply readers against real servers: the python
// target (exact request bytes, crafted replies), nginx and openssl s_server
// (TLS), lighttpd (Digest).
#include "net/MyHttp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetPeers.h"
#include "foundation/Digest.h"
#include "foundation/ProcessLogCapture.h"
#include "foundation/Thread.h"
#include "support/WaitUntil.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Sized(const std::string& body, const std::string& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string Repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

// The chunked reader consumes the body through its last chunk's size line and
// nothing more, however many chunks arrive at once: what follows stays for
// the next reader.
TEST(ChunkedBody, LeavesEverythingAfterTheLastChunkUnread) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::string sent = Repeat("2\r\nab\r\n", 500) + "0\r\nX-Trailer: 1\r\n\r\nNEXT";
  ASSERT_EQ(write(fds[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  std::vector<char> body;
  ASSERT_EQ(CMyHttp::RecvBodyChunked(fds[0], &body, 5), 1);
  EXPECT_EQ(std::string(body.data()), Repeat("ab", 500));
  shutdown(fds[1], SHUT_WR);
  std::string rest;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) rest.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(rest, "X-Trailer: 1\r\n\r\nNEXT");
  close(fds[0]);
  close(fds[1]);
}

// Bytes unread in the receive queue of `fd`.
int Unread(int fd) {
  int n = 0;
  return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// A chunked body written in two pieces, the second only once the reader has
// taken the first from the socket, cut at every byte: the body read is the
// same, and what follows it is still there for the next reader. Through a
// connection object (whose read-ahead buffer keeps those bytes; the trailer is
// read with the body) and on a bare socket (the trailer is left unread).
TEST(ChunkedBody, FramingSplitAcrossReadsAtEveryByte) {
  const std::string trailer = "X-T: 1\r\n\r\n";
  const std::string next = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  const std::string body = "3\r\nabc\r\n1a;x=1\r\n" + std::string(26, 'q') + "\r\n0\r\n" + trailer + next;
  const std::string expected = "abc" + std::string(26, 'q');
  for (bool connection : {false, true}) {
    for (size_t cut = 1; cut < body.size(); ++cut) {
      int fds[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      std::atomic<bool> done{false};
      std::thread writer([&] {
        ASSERT_EQ(write(fds[1], body.data(), cut), static_cast<ssize_t>(cut));
        WaitUntil([&] { return Unread(fds[0]) == 0 || done.load(); }, 10);
        ASSERT_EQ(write(fds[1], body.data() + cut, body.size() - cut), static_cast<ssize_t>(body.size() - cut));
        shutdown(fds[1], SHUT_WR);
      });
      std::vector<char> read;
      std::string rest;
      char buffer[256];
      if (connection) {
        CSecureSock conn;
        conn.socket = fds[0];  // closed by the object
        EXPECT_EQ(CMyHttp::RecvBodyChunked(conn, &read, 5), 1) << "cut " << cut;
        done = true;
        for (int n; (n = conn.Read(buffer, sizeof(buffer), 0, 5000, nullptr, nullptr)) > 0;) rest.append(buffer, n);
        EXPECT_EQ(rest, next) << "cut " << cut;
      } else {
        EXPECT_EQ(CMyHttp::RecvBodyChunked(fds[0], &read, 5), 1) << "cut " << cut;
        done = true;
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof(buffer))) > 0;) rest.append(buffer, static_cast<size_t>(n));
        EXPECT_EQ(rest, trailer + next) << "cut " << cut;
        close(fds[0]);
      }
      writer.join();
      close(fds[1]);
      EXPECT_EQ(std::string(read.data()), expected) << "cut " << cut << " connection " << connection;
    }
  }
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peer_.Start()); }

  // GET /r/<name> answered by `reply`; returns the client's result.
  int Get(const std::string& name, const std::string& reply, std::string* text, int timeoutSec = 10) {
    peer_.SetReply(name, reply);
    CMyHttp http;
    if (!http.Connect("127.0.0.1", peer_.port(), 10, 0)) return -1;
    return http.RequestUri("/r/" + name, text, timeoutSec);
  }

  PythonHttpPeer peer_;
};

// ---------------------------------------------------------------- request bytes

TEST_F(HttpClientTest, GetSendsTheExactRequestText) {
  peer_.SetReply("a", Sized("x"));
  CMyHttp http;
  ASSERT_EQ(http.Connect("127.0.0.1", peer_.port(), 10, 0), 1);
  std::string reply;
  ASSERT_EQ(http.RequestUri("/r/a?k=v", &reply, 10, "X-Extra: 1\r\n"), 1);
  EXPECT_EQ(peer_.Request(1),
            "GET /r/a?k=v HTTP/1.1\r\nAccept: */*\r\nUser-Agent: ORVU\r\nHost: 127.0.0.1\r\nX-Extra: 1\r\n"
            "Connection: Keep-Alive\r\n\r\n");
  EXPECT_EQ(reply, Sized("x"));
}

TEST_F(HttpClientTest, PostCountsTheTrailingEmptyLineInContentLength) {
  struct Case {
    std::string body, sent;
  } cases[] = {
      {"7 bytes", "Content-Length: 11\r\nConnection: Keep-Alive\r\n\r\n7 bytes\r\n\r\n"},
      {"", "Content-Length: 4\r\nConnection: Keep-Alive\r\n\r\n\r\n\r\n"},
      {std::string("cut\0here", 8), "Content-Length: 7\r\nConnection: Keep-Alive\r\n\r\ncut\r\n\r\n"},
  };
  peer_.SetReply("p", Sized("ok"));
  int n = 0;
  for (const Case& c : cases) {
    CMyHttp http;
    ASSERT_EQ(http.Connect("localhost", peer_.port(), 10, 0), 1);
    std::string reply;
    ASSERT_EQ(http.PostUri("/r/p", c.body, &reply, 10), 1);
    EXPECT_EQ(peer_.Request(++n),
              "POST /r/p HTTP/1.1\r\nAccept: */*\r\nUser-Agent: ORVU\r\nHost: localhost\r\n" + c.sent);
  }
}

TEST_F(HttpClientTest, CredentialsGoAsBasicHeaderOnlyWhenGiven) {
  EXPECT_EQ(CMyHttp::MakeBasicAuthHeader("", ""), "");
  EXPECT_EQ(CMyHttp::MakeBasicAuthHeader("Aladdin", "open sesame"), "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n");
  EXPECT_EQ(CMyHttp::MakeBasicAuthHeader("", "pw"), "Authorization: Basic OnB3\r\n");
}

TEST(HttpCredentialQuery, AppendsEncodedCredentialsUnlessPresent) {
  struct Case {
    const char *uri, *user, *password, *expected;
  } cases[] = {
      {"/a", "admin", "1234", "/a?id=admin&password=1234"},
      {"/a?x=1", "admin", "1234", "/a?x=1&id=admin&password=1234"},
      {"/a?x=1&", "admin", "1234", "/a?x=1&id=admin&password=1234"},
      {"/a?id=u&password=p", "admin", "1234", "/a?id=u&password=p"},
      {"/a?id=u", "admin", "1234", "/a?id=u&id=admin&password=1234"},
      {"/a", "a&b", "p#w d\r\nX: y", "/a?id=a%26b&password=p%23w+d%0d%0aX%3a+y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMyHttp::AppendCredentialQuery(c.uri, c.user, c.password), c.expected) << c.uri;
  }
}

// ---------------------------------------------------------------- replies

TEST_F(HttpClientTest, ReadsEveryConformingReplyShape) {
  std::string bigHeader = "HTTP/1.1 200 OK\r\nX-Pad: ";
  bigHeader += std::string(4095 - bigHeader.size() - 23, 'p');
  bigHeader += "\r\nContent-Length: 2\r\n\r\n";  // 4095 bytes with the empty line
  ASSERT_EQ(bigHeader.size(), 4095u);
  struct Case {
    const char* name;
    std::string reply;
    std::string expected;
  } cases[] = {
      {"sized", Sized("hello"), Sized("hello")},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\na;ext=1\r\n0123456789\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nhello0123456789"},
      {"chunked-casing", "HTTP/1.1 200 OK\r\ntransfer-encoding :  Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\ntransfer-encoding :  Chunked\r\n\r\nabc"},
      {"length-casing", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:3\r\n\r\nxyz", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:3\r\n\r\nxyz"},
      {"header-only", "HTTP/1.1 204 No Content\r\nServer: x\r\n\r\n", "HTTP/1.1 204 No Content\r\nServer: x\r\n\r\n"},
      {"split-header", "HTTP/1.1 200 OK\r\nContent-<<PAUSE>>Length: 2\r\n\r<<PAUSE>>\nok",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
      {"split-body", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc<<PAUSE>>def",
       "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabcdef"},
      {"split-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r<<PAUSE>>\nabc<<PAUSE>>def\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nabcdef"},
      {"empty-chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
      // Many chunks taken from one look at the arrived bytes, chunks that
      // straddle the end of what was looked at, and pauses inside later chunks.
      {"many-chunks", kChunked + Repeat("1\r\nx\r\n", 3000) + "0\r\n\r\n", kChunked + std::string(3000, 'x')},
      {"straddling-chunks", kChunked + Repeat("3e8\r\n" + std::string(1000, 'y') + "\r\n", 150) + "0\r\n\r\n",
       kChunked + std::string(150000, 'y')},
      // Small chunks whose size lines take every form: either case of hex
      // digits, leading zeros up to eight digits, an extension.
      {"size-line-forms",
       kChunked + Repeat("A\r\n0123456789\r\nf\r\n" + std::string(15, 'z') + "\r\n0000002\r\nab\r\n" +
                             "00000003\r\ncde\r\n1;e=1\r\nq\r\n",
                         40) +
           "0\r\n\r\n",
       kChunked + Repeat("0123456789" + std::string(15, 'z') + "abcdeq", 40)},
      {"split-later-chunks", kChunked + "1\r\na\r\n2\r\nbc\r\n3\r\nde<<PAUSE>>f\r\n4\r<<PAUSE>>\nghij\r\n0\r\n\r\n",
       kChunked + "abcdefghij"},
      {"nul-body", Sized(std::string("ab\0cd", 5)), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab"},
      {"header-4095", bigHeader + "ok", bigHeader + "ok"},
      // Interim 1xx replies are read and dropped; the final reply is the one handed out.
      {"interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-A: b\r\n\r\n" + Sized("ok"), Sized("ok")},
      {"interim-split", "HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>" + Sized("late"), Sized("late")},
  };
  for (const Case& c : cases) {
    std::string reply;
    EXPECT_EQ(Get(c.name, c.reply, &reply), 1) << c.name;
    EXPECT_EQ(reply, c.expected) << c.name;
  }
}

// A chunked reply whose trailer and the next reply arrive in the same read as
// its last chunk: the client reads the body, drops the trailer and keeps the
// rest on the connection, so the next request on it gets that reply, and the
// peer's own answer to it comes after, in order.
TEST_F(HttpClientTest, KeptAliveConnectionReadsTheReplyAfterAChunkedBody) {
  peer_.SetReply("pipe", kChunked + "3\r\nabc\r\n2\r\nde\r\n0\r\nX-T: 1\r\n\r\n" + Sized("next"));
  peer_.SetReply("pipe#2", Sized("third"));
  CMyHttp http;
  ASSERT_EQ(http.Connect("127.0.0.1", peer_.port(), 10, 0), 1);
  std::string reply;
  ASSERT_EQ(http.RequestUri("/r/pipe", &reply, 10), 1);
  EXPECT_EQ(reply, kChunked + "abcde");
  ASSERT_EQ(http.RequestUri("/r/pipe", &reply, 10), 1);
  EXPECT_EQ(reply, Sized("next"));
  ASSERT_EQ(http.RequestUri("/r/pipe", &reply, 10), 1);
  EXPECT_EQ(reply, Sized("third"));
}

TEST_F(HttpClientTest, FailsOnBrokenOrHostileReplies) {
  std::string header4096 = "HTTP/1.1 200 OK\r\nX-Pad: ";
  header4096 += std::string(4096 - header4096.size() - 23, 'p');
  header4096 += "\r\nContent-Length: 2\r\n\r\n";
  ASSERT_EQ(header4096.size(), 4096u);
  struct Case {
    const char* name;
    std::string reply;
    std::string kept;    // what the reply text holds after the failure
    const char* logged;  // the error line a malformed reply leaves ("" for a cut-off one)
  } cases[] = {
      {"header-4096", header4096 + "ok", "", "Header block is longer than 4095 bytes"},
      {"closed-in-header", "HTTP/1.1 200 OK\r\nContent-Le<<CLOSE>>", "", ""},
      {"short-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc<<CLOSE>>",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", ""},
      {"truncated-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc<<CLOSE>>",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", ""},
      {"no-last-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n<<CLOSE>>",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", ""},
      {"bad-chunk-size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "Malformed chunk-size line 'zz'"},
      {"empty-chunk-size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nabc\r\n0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "Chunk-size line is empty"},
      {"long-chunk-size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;" + std::string(300, 'x') + "\r\nabc",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "Chunk-size line is too long"},
      {"chunk-without-crlf", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcXY0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "Chunk of 3 bytes is not followed by CR LF"},
      {"bad-size-after-chunks", kChunked + Repeat("1\r\na\r\n", 50) + "zz\r\nabc\r\n0\r\n\r\n", kChunked,
       "Malformed chunk-size line 'zz'"},
      {"long-size-after-chunks", kChunked + Repeat("1\r\na\r\n", 50) + "3;" + std::string(300, 'x') + "\r\nabc",
       kChunked, "Chunk-size line is too long"},
      {"no-crlf-after-chunks", kChunked + Repeat("1\r\na\r\n", 50) + "3\r\nabcXY0\r\n\r\n", kChunked,
       "Chunk of 3 bytes is not followed by CR LF"},
      {"too-much-in-small-chunks", kChunked + Repeat("1\r\na\r\n", 50) + "7fffffff\r\nabc", kChunked,
       "Chunk size is too large"},
      {"huge-length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc",
       "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", "is above the limit"},
      {"huge-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\nabc",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "Chunk size is too large"},
  };
  for (const Case& c : cases) {
    ProcessLogCapture log;
    std::string reply = "stale";
    auto start = Clock::now();
    EXPECT_EQ(Get(c.name, c.reply, &reply), 0) << c.name;
    EXPECT_EQ(reply, c.kept) << c.name;
    EXPECT_LT(ElapsedMs(start), 8000) << c.name;  // none waits out the 10 s time-out
    if (*c.logged) {
      EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.name << "\n" << log.Text();
    }
  }
}

TEST_F(HttpClientTest, SilentPeerEndsAtTheReadTimeOut) {
  std::string reply;
  auto start = Clock::now();
  EXPECT_EQ(Get("hang-header", "<<HANG>>", &reply, 1), 0);
  EXPECT_LT(ElapsedMs(start), 6000);
  start = Clock::now();
  EXPECT_EQ(Get("hang-body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab<<HANG>>", &reply, 1), 0);
  EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
  EXPECT_LT(ElapsedMs(start), 6000);
}

TEST_F(HttpClientTest, DrippingPeerCannotHoldARequestPastItsDeadline) {
  // One byte every 300 ms: each wait is short, the whole body would take 12 s.
  std::string drip;
  for (int i = 0; i < 40; ++i) drip += "a<<PAUSE>>";
  struct Case {
    const char* name;
    std::string reply;
  } cases[] = {
      {"drip-sized", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + drip},
      {"drip-chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n28\r\n" + drip + "\r\n0\r\n\r\n"},
      {"drip-interim", "HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>"
                       "HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>"
                       "HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>"
                       "HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>HTTP/1.1 100 Continue\r\n\r\n<<PAUSE>>" + Sized("x")},
  };
  for (const Case& c : cases) {
    std::string reply;
    auto start = Clock::now();
    EXPECT_EQ(Get(c.name, c.reply, &reply, 1), 0) << c.name;
    EXPECT_LT(ElapsedMs(start), 6000) << c.name;  // the deadline is 1 s (+ 1 ms for the 40 bytes)
  }
}

TEST_F(HttpClientTest, ReaderStopsWhenTheAbortCheckAnswers) {
  peer_.SetReply("hang", "<<HANG>>");
  CSecureSock conn;
  ASSERT_EQ(conn.Connect("127.0.0.1", peer_.port(), 5000), 1);
  ASSERT_EQ(CMyHttp::SendGet(conn, "127.0.0.1", "/r/hang"), 1);
  std::vector<char> buffer;
  int length = 0;
  auto start = Clock::now();
  EXPECT_EQ(CMyHttp::RecvHeader2(conn, &buffer, &length, 60, [](void*) { return true; }, nullptr), 0);
  EXPECT_LT(ElapsedMs(start), 10000);
}

TEST_F(HttpClientTest, HeaderReaderLeavesTheBodyOnTheConnection) {
  peer_.SetReply("b", Sized("0123456789"));
  CSecureSock conn;
  ASSERT_EQ(conn.Connect("127.0.0.1", peer_.port(), 5000), 1);
  ASSERT_EQ(CMyHttp::SendGet(conn, "127.0.0.1", "/r/b"), 1);
  std::vector<char> buffer;
  int length = 0;
  int headerLength = CMyHttp::RecvHeader(conn, &buffer, &length, 10);
  ASSERT_EQ(headerLength, 39);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(buffer.size(), 40u);
  EXPECT_STREQ(buffer.data(), "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
  ASSERT_EQ(CMyHttp::RecvBody(conn, &buffer, length, 10), 1);
  EXPECT_STREQ(buffer.data(), "0123456789");
}

TEST(HttpConnect, ConnectTimeOutIsHonoured) {
  // A listener whose accept queue is full drops further connection attempts.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t length = sizeof(addr);
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
  unsigned short port = ntohs(addr.sin_port);
  std::vector<SOCKET> fillers;
  for (int i = 0; i < 8; ++i) fillers.push_back(sock::Connect("127.0.0.1", port, 300));
  CMyHttp http;
  auto start = Clock::now();
  EXPECT_EQ(http.Connect("127.0.0.1", port, 1, 0), 0);
  EXPECT_LT(ElapsedMs(start), 5000);
  for (SOCKET s : fillers) sock::Close(s);
  close(listener);
}

TEST(HttpConnect, UnreachablePortFailsAtOnce) {
  unsigned short port = FreeLoopbackPort();
  std::string reply = "untouched";
  EXPECT_EQ(HttpGet("127.0.0.1", port, "/", &reply, 5, 0), 0);
  EXPECT_EQ(reply, "untouched");
}

// ---------------------------------------------------------------- nginx, plain and TLS

class HttpNginxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nginx_.Start());
    page_ = std::string(20000, 'z') + "tail";
    nginx_.AddFile("page.html", page_);
    nginx_.AddFile("chunked/page.html", page_);
  }
  NginxPeer nginx_;
  std::string page_;
};

TEST_F(HttpNginxTest, ReadsSizedAndChunkedBodiesPlainAndOverTls) {
  for (int tls : {0, 1}) {
    unsigned short port = tls ? nginx_.tlsPort() : nginx_.port();
    std::string reply;
    ASSERT_EQ(HttpGet("127.0.0.1", port, "/page.html", &reply, 10, tls), 1) << tls;
    EXPECT_EQ(CMyHttp::GetContentLength(reply), 20004);
    EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), page_);

    ASSERT_EQ(HttpGet("127.0.0.1", port, "/chunked/page.html", &reply, 10, tls), 1) << tls;
    EXPECT_TRUE(CMyHttp::IsChunked(reply)) << reply.substr(0, 300);
    EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), std::string(20000, 'Z') + "tail");
  }
}

TEST_F(HttpNginxTest, ReadsALargeSizedBody) {
  std::string big(10 * 1024 * 1024, 'q');
  for (size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>('a' + i % 26);
  nginx_.AddFile("big.bin", big);
  for (int tls : {0, 1}) {
    std::string reply;
    ASSERT_EQ(HttpGet("127.0.0.1", tls ? nginx_.tlsPort() : nginx_.port(), "/big.bin", &reply, 10, tls), 1) << tls;
    ASSERT_GT(reply.size(), big.size());
    EXPECT_TRUE(reply.substr(reply.size() - big.size()) == big) << tls;
  }
}

TEST_F(HttpNginxTest, PostsBodiesLargerThanTheSocketBuffers) {
  std::string body(4 * 1024 * 1024, 'b');
  for (int tls : {0, 1}) {
    CMyHttp http;
    ASSERT_EQ(http.Connect("127.0.0.1", tls ? nginx_.tlsPort() : nginx_.port(), 10, tls), 1);
    std::string reply;
    ASSERT_EQ(http.PostUri("/echo", body, &reply, 30), 1) << tls;
    EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK") << tls;
    EXPECT_EQ(reply.substr(reply.size() - 2), "ok");
  }
}

TEST(HttpTls, ReadsCraftedChunkedReplyFromOpenSslServer) {
  OpenSslServerPeer server;
  ASSERT_TRUE(server.Start({"-HTTP"}));
  server.AddFile("c.txt", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nwxyz\r\n0\r\n\r\n");
  std::string reply;
  ASSERT_EQ(HttpGet("127.0.0.1", server.port(), "/c.txt", &reply, 10, 1), 1);
  EXPECT_EQ(reply, "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nwxyz");
}

// The same over TLS: the reply file holds a chunked reply and a second reply,
// sent by openssl s_server in one piece; both are read from one connection.
TEST(HttpTls, ReadsTheReplyAfterAChunkedBodyFromTheSameRead) {
  OpenSslServerPeer server;
  ASSERT_TRUE(server.Start({"-HTTP"}));
  const std::string first = "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string second = "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecond";
  server.AddFile("two.txt", first + "4\r\nwxyz\r\n1\r\n!\r\n0\r\nX-T: 1\r\n\r\n" + second);
  CSecureSock conn;
  conn.tls = 1;
  ASSERT_EQ(conn.Connect("127.0.0.1", server.port(), 10000), 1);
  ASSERT_EQ(CMyHttp::SendGet(conn, "127.0.0.1", "/two.txt"), 1);
  std::string reply;
  ASSERT_EQ(CMyHttp::RecvReplyText(conn, &reply, 10), 1);
  EXPECT_EQ(reply, first + "wxyz!");
  ASSERT_EQ(CMyHttp::RecvReplyText(conn, &reply, 10), 1);
  EXPECT_EQ(reply, second);
  conn.Close();
}

// nginx keeps the connection: chunked replies one after another on it, plain
// and over TLS (each trailer read with its body, so the next header starts
// where it should).
TEST_F(HttpNginxTest, ReadsChunkedRepliesOneAfterAnotherOnOneConnection) {
  for (int tls : {0, 1}) {
    CMyHttp http;
    ASSERT_EQ(http.Connect("127.0.0.1", tls ? nginx_.tlsPort() : nginx_.port(), 10, tls), 1);
    for (int i = 0; i < 3; ++i) {
      std::string reply;
      ASSERT_EQ(http.RequestUri("/chunked/page.html", &reply, 10), 1) << tls << " " << i;
      EXPECT_TRUE(CMyHttp::IsChunked(reply)) << reply.substr(0, 300);
      EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK") << tls << " " << i;
      EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), std::string(20000, 'Z') + "tail") << tls << " " << i;
    }
  }
}

// ---------------------------------------------------------------- Digest

TEST(HttpDigestHash, MatchesTheRfcExamples) {
  // RFC 2617 section 3.5.
  std::string ha1 = DigestCalcHA1("MD5", "Mufasa", "testrealm@host.com", "Circle Of Life", "", "");
  EXPECT_EQ(DigestCalcResponse(ha1, "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b", "auth", "GET",
                               "/dir/index.html", ""),
            "6629fae49393a05397450978507c4ef1");
  // RFC 7616 section 3.9.1, MD5 and SHA-256.
  const std::string nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
  const std::string cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
  ha1 = DigestCalcHA1("MD5", "Mufasa", "http-auth@example.org", "Circle of Life", nonce, cnonce);
  EXPECT_EQ(DigestCalcResponse(ha1, nonce, "00000001", cnonce, "auth", "GET", "/dir/index.html", ""),
            "8ca523f5e9506fed4657c9700eebdbec");
  ha1 = DigestCalcHA1Sha256("SHA-256", "Mufasa", "http-auth@example.org", "Circle of Life", nonce, cnonce);
  EXPECT_EQ(DigestCalcResponseSha256(ha1, nonce, "00000001", cnonce, "auth", "GET", "/dir/index.html", ""),
            "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1");
  // The -sess form hashes the hexadecimal H(A1) with nonce and cnonce.
  std::string plain = DigestCalcHA1("MD5", "u", "r", "p", "n", "c");
  EXPECT_EQ(DigestCalcHA1("MD5-sess", "u", "r", "p", "n", "c"), Md5Hex(plain + ":n:c"));
  EXPECT_EQ(DigestCalcHA1("md5-sess", "u", "r", "p", "n", "c"), Md5Hex(plain + ":n:c"));
  std::string plain256 = DigestCalcHA1Sha256("SHA-256", "u", "r", "p", "n", "c");
  EXPECT_EQ(DigestCalcHA1Sha256("SHA-256-sess", "u", "r", "p", "n", "c"), Sha256Hex(plain256 + ":n:c"));
}

TEST(HttpDigestChallenge, ReadsChallengesAndBuildsAnswers) {
  CDigestAuthInfo info;
  std::string ours =
      "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest algorithm=SHA-256, realm=\"ZMS\", qop=\"auth\", "
      "nonce=\"MTcwMDAwMDAwMDAwMDAwMDQy\", opaque=\"00000042\"\r\nContent-Length: 0\r\n\r\n";
  ASSERT_TRUE(CMyHttp::CheckDigestAuth(ours, &info));
  EXPECT_EQ(info.scheme, "Digest");
  EXPECT_EQ(info.algorithm, "SHA-256");
  EXPECT_EQ(info.qop, "auth");
  std::string line = CMyHttp::MakeDigestAuthHeader(&info, "GET", "user", "pw", "/va/x.cgi");
  std::string expectedHa1 = DigestCalcHA1Sha256("SHA-256", "user", "ZMS", "pw", "", "");
  std::string expected = DigestCalcResponseSha256(expectedHa1, "MTcwMDAwMDAwMDAwMDAwMDQy", "00000001",
                                                  "MTcwMDAwMDAwMDAwMDAwMDQy", "auth", "GET", "/va/x.cgi", "");
  EXPECT_EQ(line,
            "Authorization: Digest algorithm=SHA-256, username=\"user\", realm=\"ZMS\", "
            "nonce=\"MTcwMDAwMDAwMDAwMDAwMDQy\", uri=\"/va/x.cgi\", qop=auth, nc=00000001, "
            "cnonce=\"MTcwMDAwMDAwMDAwMDAwMDQy\", response=\"" + expected + "\", opaque=\"00000042\"\r\n");
  EXPECT_EQ(info.response.size(), 64u);

  // No algorithm: MD5; no qop: no qop, nc or cnonce.
  ASSERT_TRUE(CMyHttp::CheckDigestAuth(
      "HTTP/1.0 401 Unauthorized\r\nwww-authenticate: Digest realm=\"r\", nonce=\"n\"\r\n\r\n", &info));
  line = CMyHttp::MakeDigestAuthHeader(&info, "POST", "u", "p", "/x");
  std::string ha1 = DigestCalcHA1("MD5", "u", "r", "p", "", "");
  EXPECT_EQ(line, "Authorization: Digest algorithm=MD5, username=\"u\", realm=\"r\", nonce=\"n\", uri=\"/x\", "
                  "response=\"" + DigestCalcResponse(ha1, "n", "", "", "", "POST", "/x", "") + "\"\r\n");
}

TEST(HttpDigestChallenge, ChoosesQopAndAlgorithmSoundly) {
  struct Case {
    std::string challenge;
    bool usable;
    std::string qop, algorithm;
  } cases[] = {
      {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int,auth\"", true, "auth", ""},
      {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", true, "auth-int", ""},
      {"Digest realm=\"r\", nonce=\"n\", qop=\"auth, auth-int\", algorithm=MD5-sess", true, "auth", "MD5-sess"},
      // Unknown qop values are never echoed: one that carries a CR would split the answer line.
      {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-conf\"", true, "", ""},
      {"Digest realm=\"r\", nonce=\"n\", qop=\"x\ry\"", true, "", ""},
      {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256", false, "", ""},
      {"Digest realm=\"r\"", false, "", ""},
      {"Digest nonce=\"n\"", false, "", ""},
      {"Basic realm=\"r\"", false, "", ""},
      {"Digest realm=\"unterminated, nonce=\"n\"", false, "", ""},
  };
  for (const Case& c : cases) {
    CDigestAuthInfo info;
    std::string reply = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + c.challenge + "\r\n\r\n";
    EXPECT_EQ(CMyHttp::CheckDigestAuth(reply, &info), c.usable) << c.challenge;
    EXPECT_EQ(info.qop, c.qop) << c.challenge;
    EXPECT_EQ(info.algorithm, c.algorithm) << c.challenge;
  }
  CDigestAuthInfo info;
  // The status code decides, not the reason phrase; other codes are no challenge.
  EXPECT_TRUE(CMyHttp::CheckDigestAuth("HTTP/1.1 401 Authorization Required\r\nWWW-Authenticate: Digest realm=\"r\", "
                                       "nonce=\"n\"\r\n\r\n", &info));
  EXPECT_FALSE(CMyHttp::CheckDigestAuth("HTTP/1.1 403 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", "
                                        "nonce=\"n\"\r\n\r\n", &info));
  // MD5-sess answers with a real response (32 hex digits) and auth-int hashes the body.
  ASSERT_TRUE(CMyHttp::CheckDigestAuth("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\", "
                                       "qop=\"auth-int\", algorithm=MD5-sess\r\n\r\n", &info));
  CMyHttp::MakeDigestAuthHeader(&info, "POST", "u", "p", "/x", "body");
  std::string ha1 = DigestCalcHA1("MD5-sess", "u", "r", "p", "n", "n");
  EXPECT_EQ(info.response, DigestCalcResponse(ha1, "n", "00000001", "n", "auth-int", "POST", "/x",
                                              DigestEntityHash("MD5", "body")));
  EXPECT_NE(info.response, DigestCalcResponse(ha1, "n", "00000001", "n", "auth-int", "POST", "/x", ""));
}

TEST_F(HttpClientTest, DigestAnswersOneChallengeAndRetriesOnce) {
  const std::string challenge =
      "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"abc\", qop=\"auth\"\r\n"
      "Content-Length: 4\r\n\r\ndeny";
  // 401 then 200: success with the 200 reply, the retry carries the answer.
  peer_.SetReply("d1#1", challenge);
  peer_.SetReply("d1#2", Sized("welcome"));
  CMyHttp http;
  ASSERT_EQ(http.Connect("127.0.0.1", peer_.port(), 10, 0), 1);
  std::string reply;
  EXPECT_EQ(http.RequestUriUsingDigestAuth("/r/d1", "user", "pw", &reply, 10), 1);
  EXPECT_EQ(reply, Sized("welcome"));
  std::string retry = peer_.Request(2);
  EXPECT_NE(retry.find("Connection: Keep-Alive\r\nAuthorization: Digest algorithm=MD5, username=\"user\""),
            std::string::npos)
      << retry;

  // 401 twice: failure with the second reply, and no third request.
  peer_.SetReply("d2", challenge);
  ASSERT_EQ(http.Connect("127.0.0.1", peer_.port(), 10, 0), 1);
  EXPECT_EQ(http.PostUriUsingDigestAuth("/r/d2", "user", "pw", "{}", &reply, 10), 0);
  EXPECT_EQ(reply, challenge);
  EXPECT_EQ(peer_.RequestCount(), 4);

  // No challenge: the first exchange stands.
  peer_.SetReply("d3", Sized("open"));
  ASSERT_EQ(http.Connect("127.0.0.1", peer_.port(), 10, 0), 1);
  EXPECT_EQ(http.RequestUriUsingDigestAuth("/r/d3", "user", "pw", &reply, 10), 1);
  EXPECT_EQ(reply, Sized("open"));
  EXPECT_EQ(peer_.Request(5), "GET /r/d3 HTTP/1.1\r\nAccept: */*\r\nUser-Agent: ORVU\r\nHost: 127.0.0.1\r\n"
                              "Connection: Keep-Alive\r\n\r\n");
}

class HttpLighttpdDigestTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HttpLighttpdDigestTest, LogsInWithTheRightPasswordOnly) {
  LighttpdDigestPeer server;
  ASSERT_TRUE(server.Start(GetParam()));
  CMyHttp http;
  std::string reply;
  ASSERT_EQ(http.Connect("127.0.0.1", server.port(), 10, 0), 1);
  EXPECT_EQ(http.RequestUriUsingDigestAuth("/protected/ok.txt", "user", "pw", &reply, 10), 1);
  EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK") << reply;
  EXPECT_EQ(reply.substr(reply.size() - 12), "secret page\n");

  ASSERT_EQ(http.Connect("127.0.0.1", server.port(), 10, 0), 1);
  EXPECT_EQ(http.PostUriUsingDigestAuth("/protected/ok.txt", "user", "pw", "a=1", &reply, 10), 1);
  EXPECT_NE(reply.substr(9, 3), "401") << reply;

  ASSERT_EQ(http.Connect("127.0.0.1", server.port(), 10, 0), 1);
  EXPECT_EQ(http.RequestUriUsingDigestAuth("/protected/ok.txt", "user", "wrong", &reply, 10), 0);
  EXPECT_EQ(reply.substr(9, 3), "401");
}

INSTANTIATE_TEST_SUITE_P(Algorithms, HttpLighttpdDigestTest, ::testing::Values("MD5", "SHA-256"));

}  // namespace

namespace {

// A running thread that only waits to be stopped: the owner of part reads.
class IdleThread : public CThread {
 public:
  ~IdleThread() override { EndThread(); }

 protected:
  bool DoJob() override {
    SleepUntilStop(1);
    return true;
  }
};

TEST_F(HttpClientTest, ReadsMultipartStreamParts) {
  std::string big(10000, 'm');
  peer_.SetReply("parts", "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                          "--b\r\nContent-Length: 10000\r\n\r\n" + big +
                          "<<PAUSE>>\r\n--b\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nabc<<HANG>>");
  IdleThread owner;
  ASSERT_TRUE(owner.Start("PartReader"));
  CSecureSock conn;
  ASSERT_EQ(conn.Connect("127.0.0.1", peer_.port(), 5000), 1);
  ASSERT_EQ(CMyHttp::SendGet(conn, "127.0.0.1", "/r/parts"), 1);
  std::vector<char> header;
  int length = 0;
  ASSERT_GT(CMyHttp::RecvHeader(conn, &header, &length, 10), 0);

  std::vector<char> part;
  int headerLength = CMyHttp::RecvPartHeader(conn, &part, &length, &owner);
  ASSERT_EQ(headerLength, 30);
  EXPECT_EQ(length, 10000);
  EXPECT_EQ(part.size(), 10001u);  // enlarged from 8192, the header kept at its start
  EXPECT_STREQ(part.data(), "--b\r\nContent-Length: 10000\r\n\r\n");
  ASSERT_EQ(CMyHttp::RecvPartBody(conn, &part, length, &owner), 1);
  EXPECT_EQ(std::string(part.data()), big);

  ASSERT_GT(CMyHttp::RecvPartHeader(conn, &part, &length, &owner), 0);  // waits out the pause
  EXPECT_EQ(length, 3);
  ASSERT_EQ(CMyHttp::RecvPartBody(conn, &part, length, &owner), 1);
  EXPECT_STREQ(part.data(), "abc");

  auto start = Clock::now();
  EXPECT_EQ(CMyHttp::RecvPartHeader(conn, &part, &length, &owner), 0);  // no part within about 1 s
  EXPECT_LT(ElapsedMs(start), 5000);
  owner.Stop();
  EXPECT_EQ(CMyHttp::RecvPartHeader(conn, &part, &length, &owner), 0);  // a stopped owner reads nothing
}

TEST_F(HttpClientTest, PeerClosingInsideTheHeaderFailsWithoutWaiting) {
  std::string reply;
  auto start = Clock::now();
  EXPECT_EQ(Get("cut", "HTTP/1.1 200 OK\r\nContent-Length: 3<<CLOSE>>", &reply, 30), 0);
  EXPECT_LT(ElapsedMs(start), 900);  // not the 100 peeks of a stalled header
}

}  // namespace
