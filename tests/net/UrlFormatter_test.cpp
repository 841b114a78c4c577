#include "net/UrlFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/CodePage.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// The parameters as GetQuery lists them, decoded back.
Params ParamsOf(CUrlFormatter& url) {
  Params out;
  CUrlFormatter reader;
  std::string query = url.GetQuery();
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(start, end - start);
    size_t eq = pair.find('=');
    out.emplace_back(reader.Decode(pair.substr(0, eq)), reader.Decode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return out;
}

TEST(UrlCoding, EncodesWithLowerCaseDigitsAndPlusForSpace) {
  struct Case {
    std::string plain, encoded;
  } cases[] = {
      {"abcXYZ019-_.~", "abcXYZ019-_.~"},
      {"a b", "a+b"},
      {"a&b=c#d?e/f", "a%26b%3dc%23d%3fe%2ff"},
      {"\r\n", "%0d%0a"},
      {"\xEA\xB0\x80", "%ea%b0%80"},
      {"100%", "100%25"},
      {"+", "%2b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlEncode(c.plain), c.encoded) << c.plain;
    EXPECT_EQ(UrlDecode(c.encoded), c.plain) << c.encoded;
  }
}

TEST(UrlCoding, DecodesOddEscapesWithoutReadingPastTheText) {
  EXPECT_EQ(UrlDecode("%41%4a%4A"), "AJJ");
  EXPECT_EQ(UrlDecode("50%"), "50%");              // a trailing "%" stays
  EXPECT_EQ(UrlDecode("%"), "%");
  EXPECT_EQ(UrlDecode("%4"), std::string("\x49"));  // the end counts as digit 9
  EXPECT_EQ(UrlDecode("%zz"), "3");                  // non-hex digits by the code-minus-87 rule
}

TEST(UrlFormatterParse, SplitsAFullUrlIntoItsParts) {
  CUrlFormatter url;
  url.SetUrl("https://u:p@host:8443/a/b?x=1&y");
  EXPECT_EQ(url.GetScheme(), "https");
  EXPECT_EQ(url.IsSecure(), 1);
  EXPECT_EQ(url.GetUser(), "u");
  EXPECT_EQ(url.GetPassword(), "p");
  EXPECT_EQ(url.GetHost(), "host");
  EXPECT_EQ(url.GetPort(), 8443);
  EXPECT_EQ(url.GetPath(), "/a/b");
  EXPECT_EQ(ParamsOf(url), (Params{{"x", "1"}, {"y", ""}}));
  EXPECT_EQ(url.GetDefaultPort(), 443);
}

TEST(UrlFormatterParse, PathsQueriesAndOddShapes) {
  struct Case {
    std::string url, host, path;
    Params params;
  } cases[] = {
      {"http://host/", "host", "", {}},
      {"http://host/a/", "host", "/a", {}},
      {"http://host/a/?q=1", "host", "/a/", {{"q", "1"}}},
      {"/stream/meta.cgi?x=1", "", "/stream/meta.cgi", {{"x", "1"}}},
      {"host:8080/x", "", "/host:8080/x", {}},
      {"http://h/c?x=a/b", "h", "/c", {{"x", "a"}}},
      {"http://h/p?a=1&b=2&a=3", "h", "/p", {{"a", "3"}, {"b", "2"}}},
      {"http://h/p%20q/r+s?k%26=v%3d", "h", "/p q/r s", {{"k&", "v="}}},
  };
  for (const Case& c : cases) {
    CUrlFormatter url;
    url.SetUrl(c.url);
    EXPECT_EQ(url.GetHost(), c.host) << c.url;
    EXPECT_EQ(url.GetPath(), c.path) << c.url;
    EXPECT_EQ(ParamsOf(url), c.params) << c.url;
    EXPECT_EQ(url.GetPort(), 0) << c.url;
  }
}

TEST(UrlFormatterParse, KeepsPartsTheNewTextLacks) {
  CUrlFormatter url;
  url.SetUrl("https://h/old?k=v");
  url.SetUrl("http://other");
  EXPECT_EQ(url.IsSecure(), 1);  // only ever set by parsing
  EXPECT_EQ(url.GetHost(), "other");
  EXPECT_EQ(url.GetPath(), "/old");
  EXPECT_EQ(url.GetParamCount(), 0);  // SetUrl clears the parameters
  url.SetUrl("");
  EXPECT_EQ(url.GetHost(), "other");
}

TEST(UrlFormatterBuild, ComposesUrlsAndBareQueries) {
  CUrlFormatter url;
  url.SetScheme("http");
  url.SetHost("h");
  url.SetPath("/p q");
  url.SetParam("k", "v w");
  EXPECT_EQ(url.GetUrl(), "http://h/p+q?k=v+w");

  CUrlFormatter form;
  form.SetParam("a", "1");
  form.SetParam("b", "2");
  EXPECT_EQ(form.GetUrl(), "a=1&b=2");

  CUrlFormatter full;
  full.SetUrl("https://us%20er:p%40ss@host:8443/a/b?x=1&y");
  EXPECT_EQ(full.GetUser(), "us er");
  EXPECT_EQ(full.GetPassword(), "p@ss");
  EXPECT_EQ(full.GetUrl(), "https://us+er:p%40ss@host:8443/a/b?x=1&y=");

  CUrlFormatter hostOnly;  // a query behind a host still gets its "?"
  hostOnly.SetUrl("http://h:81/x?k=v");
  hostOnly.SetPath("");
  EXPECT_EQ(hostOnly.GetUrl(), "http://h:81?k=v");
}

TEST(UrlFormatterBuild, RoundTripsThroughText) {
  const char* urls[] = {"http://h/p+q?k=v+w", "https://u:p@host:8443/a/b?x=1&y=", "/stream/meta.cgi?thumbnail=1&linecross=0",
                        "http://h/%26%3d?a%2bb=c%25"};
  for (const char* text : urls) {
    CUrlFormatter url;
    url.SetUrl(text);
    EXPECT_EQ(url.GetUrl(), text);
  }
}

TEST(UrlFormatterParams, RemoveKeepsOrderAndIndex) {
  CUrlFormatter url;
  url.SetParam("a", "1");
  url.SetParam("b", "2");
  url.SetParam("c", "3");
  url.RemoveParam("a");
  url.RemoveParam("missing");
  url.SetParam("c", "30");
  EXPECT_EQ(url.GetQuery(), "b=2&c=30");
  url.SetParam("a", "x");
  EXPECT_EQ(url.GetQuery(), "b=2&c=30&a=x");
  url.ClearParams();
  EXPECT_EQ(url.GetQuery(), "");
}

TEST(UrlFormatterParams, RelativePath) {
  CUrlFormatter url;
  url.SetPath("/x/y");
  EXPECT_EQ(url.GetRelativePath(), "x/y");
  url.SetPath("x");
  EXPECT_EQ(url.GetRelativePath(), "x");
}

TEST(UrlFormatterCodePage, NonAsciiTravelsAsUtf8OrAsLegacyBytes) {
  ASSERT_TRUE(platform::SetLegacyCodePage("CP949"));
  const std::string hangul = "\xB0\xA1";  // one syllable in CP949 (UTF-8: EA B0 80)
  CUrlFormatter url;
  url.SetParam("name", hangul);
  EXPECT_EQ(url.GetQuery(), "name=%ea%b0%80");
  url.utf8 = 0;
  EXPECT_EQ(url.GetQuery(), "name=%b0%a1");

  CUrlFormatter parsed;
  parsed.SetUrl("/p?name=%ea%b0%80");
  EXPECT_EQ(ParamsOf(parsed)[0].second, hangul);
}

}  // namespace
