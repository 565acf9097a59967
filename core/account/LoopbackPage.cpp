/*
 * Assembles a complete HTML document by appending fixed fragments around the escaped title and
 * text. Style and drawing are inlined because the receiver closes after one accepted request and
 * has no route for further resources.
 */
#include "core/account/LoopbackPage.h"

#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"

namespace vantrop {
namespace {

// The second set of colours overrides the first when the system prefers a dark scheme. As inline
// style, it is what the Content-Security-Policy sent by answerBytes lets through.
const QLatin1String styleSheet(
    "body{margin:0;padding:96px 24px;font:16px/1.6 system-ui,-apple-system,'Segoe UI',sans-serif;text-align:center;"
    "color:#1f1f1f;background:#fff}h1{margin:20px 0 6px;font-size:22px;font-weight:600;line-height:1.35}"
    "p{margin:0;color:#5f6368}@media (prefers-color-scheme:dark){body{color:#ececec;background:#1f1f1f}"
    "p{color:#a8a8a8}}");

// The product's mark: a blue rounded square with two white shapes, an open "V" and a dot above its notch.
const QLatin1String
    mark("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 208 207\" width=\"56\" height=\"56\" "
         "aria-hidden=\"true\"><rect x=\"1\" y=\"0\" width=\"207\" height=\"207\" rx=\"41\" fill=\"#1C5FF5\"/>"
         "<g fill=\"#FFFFFF\"><path d=\"M50 62h28l27 70 27-70h28l-42 100h-26z\"/>"
         "<path d=\"M105 30a16 16 0 1 1 0 32a16 16 0 1 1 0-32z\"/></g></svg>");

} // namespace

QString LoopbackPage::html() const
{
    QString out;
    out += QLatin1String("<!doctype html><html lang=\"");
    // Escaped because it lands inside a quoted attribute.
    out += escapeHTML(L::language());
    out += QLatin1String("\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                         "<meta name=\"color-scheme\" content=\"light dark\"><title>Vantrop</title><style>");
    out += styleSheet;
    out += QLatin1String("</style></head><body>");
    out += mark;
    out += QLatin1String("<h1>");
    // Title and text are plain text, so a title "A < B" arrives as "A &lt; B" and cannot open a
    // tag.
    out += escapeHTML(title);
    out += QLatin1String("</h1><p>");
    out += escapeHTML(text);
    out += QLatin1String("</p></body></html>");
    return out;
}

} // namespace vantrop
