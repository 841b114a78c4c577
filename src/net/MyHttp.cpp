// The request side of CMyHttp: connecting, the exact request texts, Basic,
// Digest and query-string credentials.
#include "net/MyHttp.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/Base64.h"
#include "foundation/Log.h"
#include "foundation/StrList.h"
#include "foundation/TokenList.h"
#include "net/Deadline.h"
#include "net/UrlFormatter.h"

namespace {

constexpr int kRetryPauseMs = 10;  // between the challenged request and its retry

// Clamps to 0..86400 seconds before converting, so the product stays within int: -5 gives 0 and
// 100000 gives 86,400,000 ms.
int ClampedSecondsToMs(int seconds) { return std::clamp(seconds, 0, 24 * 3600) * 1000; }

// A body is sent up to its first zero byte.
std::string BodyText(const std::string& body) { return std::string(body.c_str()); }

// Each request builder appends the host value and its CR LF after this shared text.
const char kRequestTail[] = "Accept: */*\r\nUser-Agent: ORVU\r\nHost: ";

// extraHeader lines go between Host and Connection and must end with CR LF themselves; the final
// CR LF is the empty line that ends the header.
std::string GetText(const std::string& uri, const std::string& host, const char* extraHeader) {
  return "GET " + uri + " HTTP/1.1\r\n" + kRequestTail + host + "\r\n" + (extraHeader ? extraHeader : "") +
         "Connection: Keep-Alive\r\n\r\n";
}

std::string PostText(const std::string& uri, const std::string& host, const std::string& body,
                     const char* extraHeader) {
  std::string text = BodyText(body);
  // Content-Length counts the body text plus the 4 bytes of CR LF CR LF appended after it: a body
  // "a=1" gives 7 and the request ends "a=1\r\n\r\n".
  return "POST " + uri + " HTTP/1.1\r\n" + kRequestTail + host + "\r\nContent-Length: " +
         std::to_string(text.size() + 4) + "\r\n" + (extraHeader ? extraHeader : "") +
         "Connection: Keep-Alive\r\n\r\n" + text + "\r\n\r\n";
}

// The Digest forms put the Authorization line (possibly empty) after Connection.
std::string DigestGetText(const std::string& uri, const std::string& host, const std::string& authLine) {
  // With an empty authLine the header ends right after the Connection line; an Authorization line
  // ending in CR LF comes before the closing empty line.
  return "GET " + uri + " HTTP/1.1\r\n" + kRequestTail + host + "\r\nConnection: Keep-Alive\r\n" + authLine + "\r\n";
}

std::string DigestPostText(const std::string& uri, const std::string& host, const std::string& body,
                           const std::string& authLine) {
  std::string text = BodyText(body);
  // Same length rule as PostText: the text cut at its first zero byte, plus 4.
  return "POST " + uri + " HTTP/1.1\r\n" + kRequestTail + host + "\r\nContent-Length: " +
         std::to_string(text.size() + 4) + "\r\nConnection: Keep-Alive\r\n" + authLine + "\r\n" + text + "\r\n\r\n";
}

// Writes the whole request on a stream client's connection; a failed write closes it.
// A stop asked of a stream client's connection: the connection's own stop
// flag, or the owner's check when it gave one.
struct StopCheck {
  CSecureSock* conn;
  SockAbortFunc abort;
  void* user;
  // Takes void* so it matches the abort-callback shape, with the StopCheck itself passed as the
  // user pointer.
  static bool Asked(void* self) {
    auto* check = static_cast<StopCheck*>(self);
    return check->conn->IsStopped() || (check->abort && check->abort(check->user));
  }
};

// Waits in slices of 100 ms until `conn` is readable (or holds bytes read
// ahead), asking `stop` after each. False on a stop, an error or the deadline.
bool WaitReadableUnlessStopped(CSecureSock& conn, const CDeadline& deadline, StopCheck& stop) {
  constexpr int kStopSliceMs = 100;
  for (;;) {
    if (StopCheck::Asked(&stop)) return false;
    // Bytes already read ahead do not make the socket readable, so they are checked before any
    // wait.
    if (conn.HasPending()) return true;
    int left = deadline.RemainingMs();
    if (left <= 0) return false;
    // Each wait lasts at most 100 ms, so a stop is noticed within one slice.
    int ready = sock::WaitReadable(conn.socket, std::min(left, kStopSliceMs));
    // A negative result (error) ends with false, and a timed-out slice loops again. After
    // readiness the stop is asked once more, so a stop raised during the wait still wins.
    if (ready != 0) return ready > 0 && !StopCheck::Asked(&stop);
  }
}

int WriteRequest(CSecureSock& conn, const std::string& text, int timeoutSec) {
  int length = static_cast<int>(text.size());
  // Only a complete write counts; a short write closes the connection and returns 0.
  if (conn.WriteAll(text.data(), length, ClampedSecondsToMs(timeoutSec)) == length) return 1;
  conn.Close();
  return 0;
}

}  // namespace

CMyHttp::~CMyHttp() { Disconnect(); }

int CMyHttp::Connect(const std::string& host, unsigned short port, int timeoutSec, int tls) {
  // Disconnect here, and Send in the request methods, take lock_ again while it is held, so these
  // calls nest lock holds on one thread.
  CScopedLock hold(lock_);
  // host, port and TLS mode are kept so that DigestExchange can reconnect to the same place.
  if (conn_.socket != INVALID_SOCKET) Disconnect();
  host_ = host;
  port_ = port;
  timeoutSec_ = timeoutSec;
  conn_.tls = tls ? 1 : 0;
  if (!conn_.Connect(host, port, ClampedSecondsToMs(timeoutSec))) return 0;
  // A finished connect still returns 0 when the connection is not usable afterwards.
  return conn_.IsUsable() ? 1 : 0;
}

void CMyHttp::Disconnect() {
  CScopedLock hold(lock_);
  conn_.Close();
  // A closed object reads as plain until the next Connect sets the TLS mode again.
  conn_.tls = 0;
}

// CSecureSock::Stop is the one member any thread may call, so it needs no lock.
void CMyHttp::Abort() NO_THREAD_SAFETY_ANALYSIS { conn_.Stop(); }

bool CMyHttp::IsConnected() {
  CScopedLock hold(lock_);
  return conn_.IsUsable();
}

int CMyHttp::Send(const char* data, int length, int timeoutSec) {
  CScopedLock hold(lock_);
  // Returns -1, not 0, when there is no usable connection, so callers compare against the full
  // length.
  if (!conn_.IsUsable()) return -1;
  return conn_.WriteAll(data, length, ClampedSecondsToMs(timeoutSec));
}

int CMyHttp::ReadReply(std::string* reply, int timeoutSec) { return RecvReplyText(conn_, reply, timeoutSec); }

int CMyHttp::RequestUri(const std::string& uri, std::string* reply, int timeoutSec, const char* extraHeader) {
  CScopedLock hold(lock_);
  std::string text = GetText(uri, host_, extraHeader);
  // A short or failed write returns 0 without reading, leaving reply untouched.
  if (Send(text.data(), static_cast<int>(text.size()), timeoutSec) != static_cast<int>(text.size())) return 0;
  return ReadReply(reply, timeoutSec);
}

int CMyHttp::PostUri(const std::string& uri, const std::string& body, std::string* reply, int timeoutSec,
                     const char* extraHeader) {
  CScopedLock hold(lock_);
  std::string text = PostText(uri, host_, body, extraHeader);
  if (Send(text.data(), static_cast<int>(text.size()), timeoutSec) != static_cast<int>(text.size())) return 0;
  return ReadReply(reply, timeoutSec);
}

int CMyHttp::RequestUriUsingDigestAuth(const std::string& uri, const std::string& user, const std::string& password,
                                       std::string* reply, int timeoutSec) {
  // A null body selects the GET request forms in DigestExchange.
  return DigestExchange("GET", uri, user, password, nullptr, reply, timeoutSec);
}

int CMyHttp::PostUriUsingDigestAuth(const std::string& uri, const std::string& user, const std::string& password,
                                    const std::string& body, std::string* reply, int timeoutSec) {
  return DigestExchange("POST", uri, user, password, &body, reply, timeoutSec);
}

int CMyHttp::DigestExchange(const std::string& method, const std::string& uri, const std::string& user,
                            const std::string& password, const std::string* body, std::string* reply,
                            int timeoutSec) {
  // The logged function name follows the public method that was called.
  const LogCallSite site{__FILE__,
                         body ? "CMyHttp::PostUriUsingDigestAuth" : "CMyHttp::RequestUriUsingDigestAuth", __LINE__,
                         nullptr};
  CScopedLock hold(lock_);
  if (!conn_.IsUsable()) return 0;
  CDigestAuthInfo info;
  std::string authLine;
  // The loop runs at most twice: once without credentials, then once answering the challenge.
  bool retried = false;
  for (;;) {
    std::string text = body ? DigestPostText(uri, host_, *body, authLine) : DigestGetText(uri, host_, authLine);
    if (Send(text.data(), static_cast<int>(text.size()), timeoutSec) != static_cast<int>(text.size())) return 0;
    if (!ReadReply(reply, timeoutSec)) {
      // Only a GET that read nothing at all is logged.
      if (!body && reply->empty()) WriteLogAtLoggerLevel(site, "RecvHeader Failed! - uri : %s\r\n", uri.c_str());
      return 0;
    }
    // Any reply that is not a usable Digest challenge, whatever its status, ends the exchange with
    // 1.
    if (!CheckDigestAuth(*reply, &info)) return 1;
    if (retried) return 0;  // a second challenge is not answered
    retried = true;
    // The hashed body is the same zero-cut text that is sent.
    authLine = MakeDigestAuthHeader(&info, method, user, password, uri, body ? BodyText(*body) : std::string());
    // Copied before Disconnect, which clears conn_.tls; Connect then assigns host_ from this copy.
    std::string host = host_;
    unsigned short port = port_;
    int tls = conn_.tls;
    Disconnect();
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    if (!Connect(host, port, timeoutSec, tls)) {
      WriteLogAtLoggerLevel(site, "Connect failed...:'(\r\n");
      return 0;
    }
  }
}

std::string CMyHttp::MakeBasicAuthHeader(const std::string& user, const std::string& password) {
  // Only both empty gives no header; a user alone still encodes "user:".
  if (user.empty() && password.empty()) return std::string();
  return "Authorization: Basic " + Base64EncodeText(user + ":" + password) + "\r\n";
}

std::string CMyHttp::AppendCredentialQuery(const std::string& uri, const std::string& user,
                                           const std::string& password) {
  // For "/a?x=1" with user u and password p the result is "/a?x=1&id=u&password=p"; without '?',
  // "?id=u&password=p" is appended.
  std::string credentials = "id=" + UrlEncode(user) + "&password=" + UrlEncode(password);
  size_t mark = uri.find('?');
  if (mark == std::string::npos) return uri + "?" + credentials;
  CStrList pairs;
  // Only the text after the first '?' is split into name=value pairs.
  pairs.Split(std::string_view(uri).substr(mark + 1), "&");
  CTokenList query(pairs, "=");
  std::string ignored;
  bool hasId = query.Lookup("id", &ignored);
  bool hasPassword = query.Lookup("password", &ignored);
  // Both names must be present; when only one is, both pairs are appended again.
  if (hasId && hasPassword) return uri;
  // A query already ending in '&' gets no second separator.
  return uri + (uri.back() == '&' ? "" : "&") + credentials;
}

int CMyHttp::SendGet(CSecureSock& conn, const std::string& host, const std::string& uri, int timeoutSec) {
  if (!conn.IsUsable()) return 0;
  // Uses the Digest form with no Authorization line, so no extra header is added.
  return WriteRequest(conn, DigestGetText(uri, host, std::string()), timeoutSec);
}

int CMyHttp::SendPost(CSecureSock& conn, const std::string& host, const std::string& uri, const std::string& body,
                      const char* extraHeader, int timeoutSec) {
  if (!conn.IsUsable()) return 0;
  std::string text = BodyText(body);
  // Unlike PostText, extraHeader comes before Content-Length here; the length rule is the same.
  std::string request = "POST " + uri + " HTTP/1.1\r\n" + kRequestTail + host + "\r\n" +
                        (extraHeader ? extraHeader : "") + "Content-Length: " + std::to_string(text.size() + 4) +
                        "\r\nConnection: Keep-Alive\r\n\r\n" + text + "\r\n\r\n";
  return WriteRequest(conn, request, timeoutSec);
}

int CMyHttp::SendPostUsingDigestAuth(CSecureSock& conn, const std::string& host, unsigned short port,
                                     const std::string& user, const std::string& password, const std::string& uri,
                                     const std::string& body, int timeoutSec, SockAbortFunc abort,
                                     void* abortUser) {
  if (!conn.IsUsable()) return 0;
  StopCheck stop{&conn, abort, abortUser};
  CDigestAuthInfo info;
  std::string authLine;
  bool retried = false;
  for (;;) {
    if (!WriteRequest(conn, DigestPostText(uri, host, body, authLine), timeoutSec)) return 0;
    // The answered request's reply is not read here; the caller reads it from conn.
    if (retried) return 1;  // the reply stays on the connection for the caller
    std::string header;
    int contentLength = 0;
    CDeadline deadline(ClampedSecondsToMs(timeoutSec));
    // One deadline covers the wait and the header read; the rest is rounded up to whole seconds,
    // so 1500 ms gives (1500 + 999) / 1000 = 2.
    bool received = WaitReadableUnlessStopped(conn, deadline, stop) &&
                    RecvFinalHeaderText(conn, &header, &contentLength, (deadline.RemainingMs() + 999) / 1000,
                                        &StopCheck::Asked, &stop);
    if (!received) {
      // A stop closes the connection without logging an error.
      if (!StopCheck::Asked(&stop)) GATE_LOG_DEFAULT("RecvHeader Failed! - uri : %s\r\n", uri.c_str());
      conn.Close();
      return 0;
    }
    // With no challenge the header is consumed and dropped, and any body stays on conn.
    if (!CheckDigestAuth(header, &info)) return 1;
    retried = true;
    authLine = MakeDigestAuthHeader(&info, "POST", user, password, uri, BodyText(body));
    conn.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    // Asked again after the pause, so a stop raised meanwhile prevents the reconnect.
    if (StopCheck::Asked(&stop)) return 0;
    // Reconnects on the caller's same connection object to the given host and port.
    if (!conn.Connect(host, port, ClampedSecondsToMs(timeoutSec)) || !conn.IsUsable()) return 0;
  }
}

int HttpGet(const std::string& host, unsigned short port, const std::string& uri, std::string* reply, int timeoutSec,
            int tls) {
  CMyHttp http;
  if (!http.Connect(host, port, timeoutSec, tls) || !http.IsConnected()) return 0;
  // The request succeeds whatever the reply's HTTP status; on failure the local object's
  // destructor disconnects.
  if (!http.RequestUri(uri, reply, timeoutSec)) return 0;
  http.Disconnect();
  return 1;
}

int PostApiParam(const std::string& host, unsigned short port, const std::string& body, std::string* reply) {
  CMyHttp http;
  // Fixed 2-second connect and request time-outs, always plain (tls 0).
  if (!http.Connect(host, port, 2, 0) || !http.IsConnected()) return 0;
  if (!http.PostUri("/api/param.cgi", body, reply, 2)) return 0;
  http.Disconnect();
  return 1;
}
