/*
 * Checks the text side of a small local HTTP exchange: raw request bytes become a request line,
 * that line becomes a path with a query map or nothing, and a heading with a message becomes a
 * complete HTML document. The tests feed literals to requestLine, parse and html and compare the
 * results, so they open no socket and share no state. The lines given to parse carry no line end,
 * which is the form requestLine returns.
 */
#include "core/account/LoopbackRequest.h"
#include "core/account/LoopbackPage.h"

#include "core/foundation/L.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using Query = QMap<QString, QString>;

TEST(LoopbackRequest, RequestLineIsTheBytesBeforeTheFirstCRLF)
{
    EXPECT_EQ(LoopbackRequest::requestLine("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), QStringLiteral("GET / HTTP/1.1"));
    // A line feed before the carriage return is no line end, so the answer is nullopt: no complete
    // line was found. The bare CRLF below is a complete but empty line and gives an empty string
    // instead.
    EXPECT_EQ(LoopbackRequest::requestLine("GET / HTTP/1.1\n\r"), std::nullopt);
    EXPECT_EQ(LoopbackRequest::requestLine(""), std::nullopt);
    EXPECT_EQ(LoopbackRequest::requestLine("\r\n"), QString());
    // Every byte from 128 up is one "?": the two bytes of "é" give two.
    EXPECT_EQ(LoopbackRequest::requestLine("GET /\xC3\xA9 HTTP/1.1\r\n"), QStringLiteral("GET /?? HTTP/1.1"));
    // A lone 0xE9 is not valid UTF-8, yet it still becomes one question mark, because bytes are
    // replaced one at a time.
    EXPECT_EQ(LoopbackRequest::requestLine(QByteArrayView("GET /\xE9\r\n")), QStringLiteral("GET /?"));
}

TEST(LoopbackRequest, ParsesOnlyGETLinesAndDecodesTheQuery)
{
    struct Case {
        const char* name;
        const char* line;
        std::optional<LoopbackRequest> request;
    };
    // Key and value are decoded, the path is not. For a=1&a=2&&=x&b the pieces are a=1, a=2, an
    // empty one, =x and b: the second a loses, the empty piece and the piece with an empty key are
    // dropped, and b stays with an empty value.
    const std::vector<Case> cases{
        {"escapes decoded", "GET /apple?code=a%2Fb&user=%7B%7D HTTP/1.1",
         LoopbackRequest{"/apple", Query{{"code", "a/b"}, {"user", "{}"}}}},
        {"plus is a space, %2B a plus", "GET /?code=a+b%2Bc HTTP/1.1", LoopbackRequest{"/", Query{{"code", "a b+c"}}}},
        {"first key wins, empty pieces and keys dropped", "GET /?a=1&a=2&&=x&b HTTP/1.1",
         LoopbackRequest{"/", Query{{"a", "1"}, {"b", ""}}}},
        {"only an empty key", "GET /?=x HTTP/1.1", LoopbackRequest{"/", {}}},
        {"no query", "GET /apple HTTP/1.1", LoopbackRequest{"/apple", {}}},
        {"value split at the first equals", "GET /?a=b=c HTTP/1.1", LoopbackRequest{"/", Query{{"a", "b=c"}}}},
        {"path not decoded, key decoded", "GET /a%20b?%41=1 HTTP/1.1", LoopbackRequest{"/a%20b", Query{{"A", "1"}}}},
        {"bad escape kept", "GET /?a=%zz%4 HTTP/1.1", LoopbackRequest{"/", Query{{"a", "%zz%4"}}}},
        {"version only needs its prefix", "GET /a?b HTTP/1.1x", LoopbackRequest{"/a", Query{{"b", ""}}}},
        {"two spaces", "GET  /apple HTTP/1.1", std::nullopt},
        {"two fields", "GET /apple", std::nullopt},
        {"trailing space", "GET /apple HTTP/1.1 ", std::nullopt},
        {"lower-case method", "get /apple HTTP/1.1", std::nullopt},
        {"POST", "POST /apple HTTP/1.1", std::nullopt},
        {"target without slash", "GET apple HTTP/1.1", std::nullopt},
        {"not HTTP", "GET /apple FTP/1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoopbackRequest::parse(QString::fromUtf8(c.line)), c.request);
    }
}

TEST(LoopbackPage, WritesTheDocumentWithEscapedTexts)
{
    const QString html = LoopbackPage{QStringLiteral("<b>Done</b>"), QStringLiteral("Tom & \"Jerry\" \u00E9")}.html();
    // Read at run time, so the expected markup holds in whatever language the tests run.
    const QString language = L::language();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!doctype html><html lang=\"") + language +
                                QStringLiteral("\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                                               "content=\"width=device-width\"><meta name=\"color-scheme\" "
                                               "content=\"light dark\"><title>Vantrop</title><style>body{margin:0;")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("p{color:#a8a8a8}}</style></head><body><svg xmlns=\"http://www.w3.org/"
                                             "2000/svg\" viewBox=\"0 0 208 207\" width=\"56\" height=\"56\" "
                                             "aria-hidden=\"true\"><rect x=\"1\" y=\"0\" width=\"207\" height=\"207\" "
                                             "rx=\"41\" fill=\"#1C5FF5\"/><g fill=\"#FFFFFF\"><path d=\"")));
    // Both texts must arrive as text, not as markup. The accented letter is written as a number,
    // 0xE9 = 14 × 16 + 9 = 233.
    EXPECT_TRUE(html.endsWith(QStringLiteral("</g></svg><h1>&lt;b&gt;Done&lt;/b&gt;</h1>"
                                             "<p>Tom &amp; &quot;Jerry&quot; &#233;</p></body></html>")))
        << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<path ")), 2);
    EXPECT_FALSE(html.contains(u'\n'));
}

} // namespace
} // namespace vantrop
