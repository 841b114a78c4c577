// CUrlFormatter: one URL as its parts (scheme, user, password, host, port, TLS
// flag, path and an ordered list of query parameters), parsed from text and
// composed back with percent-encoding (lower-case hex digits, "+" for a space).
// On an object that holds parameters only, GetUrl gives the bare query text
// ("a=1&b=2"), which callers send as a form body.
//
// Parsing never fails and never clears a part the new text lacks (the TLS flag
// in particular is only ever set): make a fresh object per URL. Not guarded: an
// object belongs to one thread.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// Percent-encoding of every byte except ASCII letters, digits and "-_.~";
// a space becomes "+".
std::string UrlEncode(const std::string& text);
// The inverse: "%xy" gives one byte, "+" a space. A "%" at the very end stays "%".
std::string UrlDecode(const std::string& text);

class CUrlFormatter {
 public:
  CUrlFormatter() = default;
  virtual ~CUrlFormatter() = default;

  // Empty text: nothing happens. Otherwise clears the parameters and parses.
  virtual void SetUrl(const std::string& url);
  // The text composed from the parts (BuildUrl).
  virtual std::string GetUrl();
  // "key=value" pairs, encoded, joined by "&" in insertion order; "" without parameters.
  virtual std::string GetQuery();
  virtual std::string GetScheme() { return scheme_; }
  virtual void SetScheme(const std::string& scheme) { scheme_ = scheme; }
  virtual std::string GetUser() { return user_; }
  virtual void SetUser(const std::string& user) { user_ = user; }
  virtual std::string GetPassword() { return password_; }
  virtual void SetPassword(const std::string& password) { password_ = password; }
  virtual std::string GetHost() { return host_; }
  virtual void SetHost(const std::string& host) { host_ = host; }
  virtual int GetPort() { return port; }
  virtual void SetPort(int value) { port = value; }
  virtual std::string GetPath() { return path; }
  virtual void SetPath(const std::string& value) { path = value; }
  virtual int IsSecure() { return secure_; }
  virtual void SetSecure(int secure) { secure_ = secure; }
  // Adds a parameter, or replaces the value of an existing key in place.
  virtual void SetParam(const std::string& key, const std::string& value);
  // Removes a parameter; the later ones keep their order. Unknown keys: nothing.
  virtual void RemoveParam(const std::string& key);
  virtual void ClearParams();
  virtual int GetParamCount() { return static_cast<int>(params_.size()); }
  // 443 with the TLS flag set, else 80.
  virtual int GetDefaultPort() { return secure_ ? 443 : 80; }
  // The path without its leading "/".
  virtual std::string GetRelativePath();

  // Splits `url` into the parts (does not clear the parameters first).
  void Parse(const std::string& url);
  // Composes the URL text: "scheme://user:password@host:port" when scheme and
  // host are set, the encoded path segments, then the query.
  std::string BuildUrl();
  // UrlEncode of the text, converted to UTF-8 first while `utf8` is 1.
  std::string Encode(const std::string& text);
  // UrlDecode of the text, converted from UTF-8 afterwards while `utf8` is 1.
  std::string Decode(const std::string& text);
  // Legacy code page <-> UTF-8.
  std::string ToUtf8(const std::string& text);
  std::string FromUtf8(const std::string& text);

  // Public fields read directly by callers.
  int port = 0;      // 0 when the URL names none
  std::string path;  // with its leading "/", decoded
  int utf8 = 1;      // 1: texts travel as UTF-8; clear it for peers that expect the legacy code page

 private:
  std::string scheme_;
  std::string user_;
  std::string password_;
  std::string host_;
  int secure_ = 0;
  std::map<std::string, int> index_;                         // key -> position in params_
  std::vector<std::pair<std::string, std::string>> params_;  // in insertion order
};
