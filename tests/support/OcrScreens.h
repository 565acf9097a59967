// Full 1920x1080 screens of many kinds drawn with Qt, with the rectangle of every word drawn, for the text
// recognition benchmark and the tests that check how much of each kind the recogniser reads. Needs a QGuiApplication.
//
//   const test::Screen s = test::screenNamed(u"chat"_s);  // s.image, s.words
#pragma once

#include "support/RenderedText.h"

#include <QLinearGradient>
#include <QPainter>

#include <functional>
#include <vector>

namespace vantrop::test {

// Draws made-up desktop screens in code and returns each as a picture together with the words
// drawn on it, so recognised text can be compared with what is really there. Each drawing function
// paints backgrounds and borders with the small helpers in screens and puts its text on a
// TextCanvas, whose paragraph call feeds the word list. The filler text comes from fixed sentences
// picked by loop counters, not from random numbers, so a screen has the same wording on each run.
// Shapes have to be painted before the text that lies on them. The list at the end gives access to
// the screens, one by one or by name.
struct Screen {
    QString name;
    QImage image;
    std::vector<RenderedWord> words;
};

namespace screens {

// Each text needs at least nine words, because sentence takes a remainder by the word count minus
// 8. Adding or reordering texts changes the wording of nearly every screen, as the index is taken
// modulo the size of this list.
inline const QStringList& prose()
{
    static const QStringList text = {
        QStringLiteral("The quick brown fox jumps over the lazy dog while five wizards quietly pack boxes of liquor "
                       "jugs for the evening market in town, and the children watch from the bridge."),
        QStringLiteral("Every morning the baker opens his small shop near the river and sells warm bread to the "
                       "people walking by on their way to work, school or the station."),
        QStringLiteral("Please review the attached report before Friday; the figures for the second quarter changed "
                       "after we received the final invoices from our suppliers."),
        QStringLiteral("Our team will meet in the large room on the third floor to plan the release, so bring your "
                       "notes and any questions about the schedule."),
    };
    return text;
}

// Cuts a run of 4 to 8 words out of one prose text; i must not be negative. The start is at most
// the word count minus 9, so even 8 words fit before the end. For i = 3 the text is the fourth one
// with 26 words, the start is 21 % 18 = 3 and the length 4 + 3 = 7, which gives "meet in the large
// room on the".
inline QString sentence(int i)
{
    const QStringList words = prose()[i % prose().size()].split(u' ');
    const int start = (i * 7) % (words.size() - 8);
    return words.mid(start, 4 + i % 5).join(u' ');
}

inline void fill(TextCanvas& canvas, QRect rect, QColor colour)
{
    // The painter is a temporary that ends with this statement. An image takes one active painter
    // at a time, so it has to be gone before the canvas is drawn on again.
    QPainter(&canvas.image).fillRect(rect, colour);
}

// Both end points belong to the line. Callers pass 1920 or 1080 as an end, one past the last
// pixel, and the painter clips it.
inline void line(TextCanvas& canvas, QLine l, QColor colour)
{
    QPainter painter(&canvas.image);
    painter.setPen(colour);
    painter.drawLine(l);
}

// Draws the outline alone and leaves the inside as it was. With a one-pixel pen the outline
// reaches one pixel past the rectangle on the right and at the bottom, so a 16 by 16 check box
// covers 17 by 17 pixels.
inline void frame(TextCanvas& canvas, QRect rect, QColor colour)
{
    QPainter painter(&canvas.image);
    painter.setPen(colour);
    painter.drawRect(rect);
}

// A radius of half the side turns a square into a disc, as with the 52-pixel pictures in the chat
// (radius 26) and the 14-pixel bullets on the slide (radius 7). The pen is off so that no outline
// widens the shape.
inline void rounded(TextCanvas& canvas, QRect rect, QColor colour, int radius)
{
    QPainter painter(&canvas.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
}

inline QFont sans(int size, bool bold = false)
{
    QFont f = font(QStringLiteral("DejaVu Sans"), size);
    f.setBold(bold);
    return f;
}

inline QFont serif(int size, bool bold = false)
{
    QFont f = font(QStringLiteral("Liberation Serif"), size);
    f.setBold(bold);
    return f;
}

inline QFont mono(int size)
{
    return font(QStringLiteral("DejaVu Sans Mono"), size);
}

// Words drawn at a point on one line, without wrapping.
inline int at(TextCanvas& canvas, const QString& text, const QFont& f, QColor ink, QPoint topLeft)
{
    return canvas.paragraph(text, f, ink, {topLeft.x(), topLeft.y(), 4000, 200});
}

} // namespace screens

// Folders, a message list and a preview, with full-height borders between them and their own line heights.
inline Screen mailClient()
{
    using namespace screens;
    // The borders at x 260 and x 820 split the screen into three panes below the toolbar. The text
    // rectangles of each pane stay between its borders, so moving a border means moving the
    // numbers of the pane beside it.
    TextCanvas c({1920, 1080}, QColor(255, 255, 255));
    fill(c, {0, 0, 1920, 56}, QColor(236, 238, 241));
    line(c, {0, 56, 1920, 56}, QColor(200, 200, 205));
    const QStringList tools = {QStringLiteral("Write"),   QStringLiteral("Reply"),  QStringLiteral("Forward"),
                               QStringLiteral("Archive"), QStringLiteral("Delete"), QStringLiteral("Search")};
    for (int i = 0; i < 6; ++i) {
        c.paragraph(tools[i], sans(15), Qt::black, {24 + i * 130, 18, 120, 30});
    }
    fill(c, {0, 57, 260, 1023}, QColor(245, 246, 248));
    line(c, {260, 57, 260, 1080}, QColor(205, 205, 210));
    const QStringList folders = QStringLiteral("Inbox Drafts Sent Archive Projects Family Travel Invoices Newsletters "
                                               "Receipts Friends Garden Recipes Holidays Books Music")
                                    .split(u' ');
    for (int i = 0; i < folders.size(); ++i) {
        c.paragraph(folders[i], sans(15), QColor(30, 30, 30), {28, 80 + i * 33, 220, 30});
    }
    line(c, {820, 57, 820, 1080}, QColor(205, 205, 210));
    const QStringList senders = {QStringLiteral("Anna Berg"),    QStringLiteral("Tom Wells"),
                                 QStringLiteral("Grace Miller"), QStringLiteral("Peter Stone"),
                                 QStringLiteral("Laura Hill"),   QStringLiteral("Martin Cole")};
    // Rows are 64 pixels apart, which gives 15 messages from y 72 to y 968. The six senders repeat
    // while the subject changes with i. The separator runs from 270 to 810 and so stops short of
    // the pane borders, unlike those full-height lines.
    for (int i = 0, y = 72; y < 1020; ++i, y += 64) {
        c.paragraph(senders[i % senders.size()], sans(15, true), Qt::black, {284, y, 500, 24});
        c.paragraph(sentence(i), sans(14), QColor(80, 80, 80), {284, y + 26, 520, 24});
        line(c, {270, y + 58, 810, y + 58}, QColor(230, 230, 232));
    }
    c.paragraph(QStringLiteral("Notes for the quarterly planning meeting"), sans(22, true), Qt::black,
                {850, 80, 1040, 40});
    c.paragraph(QStringLiteral("From Anna Berg to the whole team"), sans(14), QColor(90, 90, 90), {850, 124, 1040, 24});
    // The value paragraph returns becomes the top of the next text after a gap of 12, so the texts
    // stack whatever their wrapped height. A text starts above 1000 and may reach down to 1060,
    // which leaves the last one more than 60 pixels.
    for (int p = 0, y = 170; y < 1000; ++p) {
        y = c.paragraph(prose()[p % prose().size()], sans(16), QColor(20, 20, 20), {850, y, 1020, 1060 - y}) + 12;
    }
    return {QStringLiteral("mail"), c.image, c.words};
}

// A code editor: a file tree, a gutter of line numbers, highlighted code, a tab bar and a status bar; dark or light.
inline Screen codeEditor(bool dark)
{
    using namespace screens;
    const QColor ground = dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
    TextCanvas c({1920, 1080}, ground);
    fill(c, {0, 0, 300, 1052}, dark ? QColor(37, 37, 38) : QColor(243, 243, 243));
    line(c, {300, 0, 300, 1052}, dark ? QColor(60, 60, 60) : QColor(220, 220, 220));
    const QStringList files = QStringLiteral("src main.cpp parser.cpp parser.h writer.cpp writer.h tests "
                                             "parser_test.cpp README.md build.sh config.json LICENSE")
                                  .split(u' ');
    const QColor treeInk = dark ? QColor(204, 204, 204) : QColor(60, 60, 60);
    for (int i = 0; i < files.size(); ++i) {
        // Entries 0 (src) and 6 (tests) stay at x 20 and the others move in to 36, so the list
        // looks like two open folders. Adding a file before tests would shift which entries stand
        // out.
        c.paragraph(files[i], sans(14), treeInk, {20 + (i % 6 ? 16 : 0), 48 + i * 26, 270, 24});
    }
    fill(c, {301, 0, 1619, 36}, dark ? QColor(45, 45, 45) : QColor(236, 236, 236));
    c.paragraph(QStringLiteral("parser.cpp"), sans(14), dark ? QColor(255, 255, 255) : QColor(0, 0, 0),
                {320, 8, 200, 24});
    c.paragraph(QStringLiteral("writer.cpp"), sans(14), QColor(150, 150, 150), {470, 8, 200, 24});
    const QStringList code = codeLines();
    // Six inks per theme, used one per code line in turn, not one per token. They give the
    // recogniser text of different contrast on the same ground.
    const std::vector<QColor> colours =
        dark ? std::vector<QColor>{QColor(220, 220, 170), QColor(212, 212, 212), QColor(156, 220, 254),
                                   QColor(197, 134, 192), QColor(206, 145, 120), QColor(106, 153, 85)}
             : std::vector<QColor>{QColor(121, 94, 38), QColor(0, 0, 0),     QColor(0, 16, 128),
                                   QColor(175, 0, 219), QColor(163, 21, 21), QColor(0, 128, 0)};
    // Numbers and code share y, which keeps them on one line. The 22-pixel step gives 45 rows, the
    // last at 1016, clear of the status bar at 1052.
    for (int i = 0, y = 48; y < 1020; ++i, y += 22) {
        c.paragraph(QString::number(i + 1), mono(14), dark ? QColor(133, 133, 133) : QColor(35, 120, 130),
                    {320, y, 40, 22});
        const QString text = code[i % code.size()];
        // An empty line draws nothing but keeps its number and its height, as in a real editor.
        if (!text.isEmpty()) {
            // The white space is taken off the text and put back as 9 pixels per character in the
            // position. A line with four leading spaces starts at 380 + 36 = 416, and the drawn
            // words carry no blanks at the front.
            const int indent = int(text.size() - text.trimmed().size());
            c.paragraph(text.trimmed(), mono(15), colours[std::size_t(i) % colours.size()],
                        {380 + indent * 9, y, 1500, 22});
        }
    }
    fill(c, {0, 1052, 1920, 28}, dark ? QColor(0, 122, 204) : QColor(0, 100, 180));
    c.paragraph(QStringLiteral("main branch  Ln 14, Col 9  Spaces: 4  UTF-8"), sans(13), Qt::white,
                {12, 1056, 1200, 22});
    // The names differ by theme because screenNamed finds a screen by name alone: "editor" is the
    // dark one and "code" the light one.
    return {dark ? QStringLiteral("editor") : QStringLiteral("code"), c.image, c.words};
}

// A web page: a dark navigation bar, an article with headings and a side column of framed boxes.
inline Screen webPage()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(250, 250, 250));
    fill(c, {0, 0, 1920, 64}, QColor(34, 40, 49));
    const QStringList nav = QStringLiteral("Home News Sports Culture Science Travel").split(u' ');
    for (int i = 0; i < nav.size(); ++i) {
        c.paragraph(nav[i], sans(16, true), QColor(240, 240, 240), {200 + i * 140, 20, 130, 30});
    }
    c.paragraph(QStringLiteral("How small towns are planning for the next hundred years"), sans(30, true), Qt::black,
                {200, 100, 1000, 90});
    for (int p = 0, y = 200; y < 1040; ++p) {
        // The texts with p = 2, 5, 8 and so on get a heading first. The heading moves y down, so
        // the text after it starts below however many lines the heading took.
        if (p % 3 == 2) {
            y = c.paragraph(sentence(p), sans(21, true), Qt::black, {200, y + 8, 1000, 40}) + 4;
        }
        y = c.paragraph(prose()[p % prose().size()], sans(17), QColor(30, 30, 30), {200, y, 1000, 1070 - y}) + 14;
    }
    for (int b = 0; b < 4; ++b) {
        const QRect box(1300, 110 + b * 240, 420, 220);
        frame(c, box, QColor(200, 200, 200));
        // The heading gets a strip 388 wide and 36 high, from 14 to 50 pixels below the top of the
        // box. The body starts at 70, so the two cannot run into each other, and it ends 10 pixels
        // above the lower edge.
        c.paragraph(sentence(b + 3), sans(17, true), Qt::black, box.adjusted(16, 14, -16, -170));
        c.paragraph(prose()[(b + 1) % prose().size()], sans(14), QColor(60, 60, 60), box.adjusted(16, 70, -16, -10));
    }
    return {QStringLiteral("web"), c.image, c.words};
}

// A terminal: light grey on black in one monospace size, prompts, a listing in columns and a log.
inline Screen terminal()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(12, 12, 12));
    const QStringList listing =
        QStringLiteral("Documents Downloads Music Pictures Videos notes.txt report.pdf backup projects scripts")
            .split(u' ');
    int y = 8;
    // The pattern repeats every six lines: a prompt, two lines of text, a listing, two more lines
    // of text. Rows are 20 pixels apart from y 8, which makes 53 of them.
    for (int i = 0; y < 1050; ++i) {
        if (i % 6 == 0) {
            c.paragraph(QStringLiteral("user@desk:~/projects$ make check"), mono(15), QColor(120, 220, 120),
                        {10, y, 1900, 20});
        } else if (i % 6 == 3) {
            // Each listing starts at another entry and wraps round the ten names. Row 3 runs from
            // Pictures to Documents, row 9 from scripts to pictures and beyond, so the same name
            // turns up in different columns.
            for (int col = 0; col < 8; ++col) {
                c.paragraph(listing[(i + col) % listing.size()], mono(15), QColor(110, 160, 250),
                            {10 + col * 230, y, 220, 20});
            }
        } else {
            c.paragraph(sentence(i), mono(15), QColor(210, 210, 210), {10, y, 1900, 20});
        }
        y += 20;
    }
    return {QStringLiteral("terminal"), c.image, c.words};
}

// A settings dialog: a category list beside a form of labels, framed fields and check boxes, buttons at the foot.
inline Screen settingsDialog()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(240, 240, 240));
    fill(c, {0, 0, 1920, 40}, QColor(222, 222, 222));
    c.paragraph(QStringLiteral("Settings"), sans(15, true), Qt::black, {900, 10, 200, 24});
    fill(c, {0, 41, 340, 1039}, QColor(250, 250, 250));
    line(c, {340, 41, 340, 1080}, QColor(190, 190, 190));
    const QStringList categories = QStringLiteral("General Appearance Keyboard Language Privacy Notifications Sound "
                                                  "Network Accounts Updates Storage About")
                                       .split(u' ');
    for (int i = 0; i < categories.size(); ++i) {
        c.paragraph(categories[i], sans(16), Qt::black, {36, 70 + i * 46, 280, 30});
    }
    const QStringList labels = {QStringLiteral("Display name"),   QStringLiteral("Email address"),
                                QStringLiteral("Default folder"), QStringLiteral("Start page"),
                                QStringLiteral("Proxy server"),   QStringLiteral("Backup folder"),
                                QStringLiteral("Time zone"),      QStringLiteral("Date format")};
    // y is shared by the two loops below: the eight fields move it from 80 to 576, and the check
    // boxes carry on from there. Another field pushes the check boxes down by 62 pixels, while the
    // buttons stay at 1010.
    int y = 80;
    for (int i = 0; i < labels.size(); ++i, y += 62) {
        c.paragraph(labels[i], sans(15), Qt::black, {400, y + 8, 260, 26});
        // The order is white ground, then border, then text. Filling last would wipe out the words
        // and the left and top edges of the border.
        QPainter(&c.image).fillRect(QRect(680, y, 600, 38), Qt::white);
        frame(c, {680, y, 600, 38}, QColor(160, 160, 160));
        c.paragraph(sentence(i + 5), sans(14), QColor(40, 40, 40), {692, y + 9, 580, 24});
    }
    for (int i = 0; i < 7; ++i, y += 40) {
        frame(c, {400, y + 6, 16, 16}, QColor(120, 120, 120));
        c.paragraph(sentence(i + 11), sans(15), Qt::black, {430, y + 2, 1200, 26});
    }
    const QStringList buttons = {QStringLiteral("Apply"), QStringLiteral("Cancel"), QStringLiteral("Reset")};
    for (int b = 0; b < 3; ++b) {
        const QRect button(1420 + b * 160, 1010, 140, 40);
        frame(c, button, QColor(150, 150, 150));
        c.paragraph(buttons[b], sans(15), Qt::black, button.adjusted(36, 9, -10, -6));
    }
    return {QStringLiteral("settings"), c.image, c.words};
}

// A chat: a list of conversations, a thread of rounded message bubbles in two colours on both sides, an input field.
inline Screen chat()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(255, 255, 255));
    fill(c, {0, 0, 380, 1080}, QColor(247, 247, 250));
    line(c, {380, 0, 380, 1080}, QColor(220, 220, 226));
    c.paragraph(QStringLiteral("Chats"), sans(22, true), Qt::black, {24, 20, 300, 34});
    // Split at a bar and not at spaces, because most of these names have two words.
    const QStringList people = QStringLiteral("Nora Lind|Omar Haddad|Team Garden|Lucia Prado|Ben Carter|Family|"
                                              "Book Club|Ivo Marek|Sara Quinn|Running Group")
                                   .split(u'|');
    for (int i = 0; i < people.size(); ++i) {
        const int y = 80 + i * 96;
        // The first conversation is shown as the open one, the same name as in the header on the
        // right. Its ground is painted before the picture and the text that lie on it.
        if (i == 0) {
            fill(c, {0, y - 8, 380, 88}, QColor(226, 232, 250));
        }
        rounded(c, {20, y, 52, 52}, QColor::fromHsv(i * 36 % 360, 90, 220), 26);
        c.paragraph(people[i], sans(16, true), Qt::black, {88, y, 270, 26});
        c.paragraph(sentence(i + 2), sans(14), QColor(100, 100, 110), {88, y + 30, 270, 24});
    }
    fill(c, {381, 0, 1539, 70}, QColor(252, 252, 252));
    line(c, {381, 70, 1920, 70}, QColor(226, 226, 230));
    c.paragraph(QStringLiteral("Nora Lind"), sans(19, true), Qt::black, {420, 14, 400, 28});
    c.paragraph(QStringLiteral("online"), sans(13), QColor(60, 150, 80), {420, 42, 200, 20});
    int y = 100;
    // Messages with m = 1, 4, 7 and so on are the user's own and sit on the right. Odd m takes a
    // whole prose text, which wraps, and even m a short sentence, so both sides get long and short
    // bubbles. The loop ends at the first bubble that does not fit.
    for (int m = 0; y < 920; ++m) {
        const bool mine = m % 3 == 1;
        const QString text = m % 2 ? prose()[m % prose().size()] : sentence(m + 1);
        const QFont f = sans(16);
        const QFontMetrics metrics(f);
        // A short message gets a bubble as wide as its text plus 16 pixels of padding on each
        // side; a long one stops at 640 and wraps. Own bubbles are placed from their right edge at
        // 1880, so their left edge varies.
        const int width = std::min(640, metrics.horizontalAdvance(text) + 32);
        const int left = mine ? 1880 - width : 420;
        // The height has to be known before the bubble is painted, and the bubble has to be
        // painted before its text. The text is therefore laid out once on a throwaway canvas with
        // the same font, width and padding. Its words go into that canvas's list, so they are not
        // entered twice in the result.
        TextCanvas measure({width, 400}, Qt::white);
        const int height = measure.paragraph(text, f, Qt::black, {16, 12, width - 32, 380}) + 6;
        // A bubble may end at 940 at the latest. Its time then lies between 944 and 962, above the
        // line of the input area at 980.
        if (y + height > 940) {
            break;
        }
        rounded(c, {left, y, width, height}, mine ? QColor(0, 120, 230) : QColor(236, 236, 240), 16);
        c.paragraph(text, f, mine ? Qt::white : QColor(20, 20, 20), {left + 16, y + 12, width - 32, height});
        c.paragraph(QStringLiteral("10:%1").arg(12 + m, 2, 10, QLatin1Char('0')), sans(12), QColor(140, 140, 150),
                    {mine ? 1880 - 60 : 420, y + height + 4, 60, 18});
        // The 34 pixels hold the time, which starts 4 below the bubble and is 18 high, and leave
        // 12 free before the next bubble.
        y += height + 34;
    }
    line(c, {381, 980, 1920, 980}, QColor(226, 226, 230));
    rounded(c, {420, 996, 1340, 60}, QColor(242, 242, 246), 30);
    c.paragraph(QStringLiteral("Write a message to Nora"), sans(16), QColor(130, 130, 140), {452, 1014, 800, 26});
    c.paragraph(QStringLiteral("Send"), sans(16, true), QColor(0, 120, 230), {1790, 1014, 100, 26});
    return {QStringLiteral("chat"), c.image, c.words};
}

// A spreadsheet: a menu and formula bar, a grid with lines across and down every cell, names, dates and numbers.
inline Screen spreadsheet()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(255, 255, 255));
    fill(c, {0, 0, 1920, 84}, QColor(243, 243, 243));
    const QStringList menu = QStringLiteral("File Edit View Insert Format Data Tools Help").split(u' ');
    for (int i = 0; i < menu.size(); ++i) {
        c.paragraph(menu[i], sans(14), Qt::black, {16 + i * 90, 8, 90, 22});
    }
    frame(c, {10, 44, 90, 30}, QColor(190, 190, 190));
    c.paragraph(QStringLiteral("C7"), sans(14), Qt::black, {20, 50, 60, 22});
    frame(c, {110, 44, 1800, 30}, QColor(190, 190, 190));
    c.paragraph(QStringLiteral("=SUM(C2:C6) * rate"), mono(14), Qt::black, {120, 50, 1000, 22});
    const int headerHeight = 26;
    const int rowHeight = 26;
    const int top = 90;
    // The first width is the strip of row numbers and the other ten are the columns A to J, so
    // cell col uses widths[col + 1]. The list must stay one longer than the cells of a row. The
    // widths add up to 1900, which leaves 20 pixels at the right edge.
    const std::vector<int> widths = {50, 220, 160, 130, 130, 150, 260, 200, 130, 180, 290};
    const QStringList items = QStringLiteral("Paper Ink Folders Chairs Desk lamps Cables Monitors Keyboards "
                                             "Coffee Tea Envelopes Stamps Markers Batteries Plants Cups")
                                  .split(u' ');
    const QStringList cities =
        QStringLiteral("Leeds Porto Lyon Graz Turin Malmo Bergen Ghent Cork Basel Bremen Split").split(u' ');
    const QStringList status = QStringLiteral("paid open late paid sent").split(u' ');
    fill(c, {0, top, 1920, headerHeight}, QColor(236, 236, 236));
    fill(c, {0, top, widths[0], 1080 - top}, QColor(236, 236, 236));
    int x = 0;
    for (std::size_t col = 0; col < widths.size(); ++col) {
        // The number strip has no letter. Column 1 becomes A and column 10 becomes J, each set
        // near the middle of its column by taking off about half a letter's width.
        if (col > 0) {
            c.paragraph(QString(QChar(u'A' + int(col) - 1)), sans(13), QColor(70, 70, 70),
                        {x + widths[col] / 2 - 5, top + 5, 30, 20});
        }
        x += widths[col];
        line(c, {x, top, x, 1080}, QColor(212, 212, 212));
    }
    const QStringList heads =
        QStringLiteral("Item|Date|Count|Price|Total|Supplier note|City|Status|Paid on|Remark").split(u'|');
    // A row is drawn only if it fits whole. The first starts at 116 and the last of the 37 at
    // 1052, ending at 1078. Row 0 holds the headings and is still numbered 1, as in a real sheet.
    for (int r = 0, y = top + headerHeight; y + rowHeight <= 1080; ++r, y += rowHeight) {
        line(c, {0, y, 1920, y}, QColor(212, 212, 212));
        c.paragraph(QString::number(r + 1), sans(13), QColor(70, 70, 70), {12, y + 5, 36, 20});
        QStringList cells;
        if (r == 0) {
            cells = heads;
        } else {
            // Gives counts from 3 to 92 and prices from 1.25 to 101.00 in steps of 0.25, so two
            // decimals show a price exactly. Row 1 has 3 + 37 = 40 pieces at 1.25 + 13.25 = 14.50,
            // and its total reads 580.00.
            const int count = 3 + (r * 37) % 90;
            const double price = 1.25 + (r * 53) % 400 / 4.0;
            // Ten values in the order of heads. The day is 1, 8, 15 or 22, so each date exists in
            // whichever month it meets; row 1 reads 2026-02-08. "Paid on" stays empty in each
            // third row and the remark is filled in one row of four, so the grid has gaps as a
            // used sheet would.
            cells = {items[r % items.size()],
                     QStringLiteral("2026-%1-%2")
                         .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                         .arg(1 + r * 7 % 28, 2, 10, QLatin1Char('0')),
                     QString::number(count),
                     QString::number(price, 'f', 2),
                     QString::number(count * price, 'f', 2),
                     sentence(r).section(u' ', 0, 2),
                     cities[r % cities.size()],
                     status[r % status.size()],
                     r % 3 ? QStringLiteral("%1 May").arg(1 + r % 28) : QString(),
                     r % 4 == 1 ? sentence(r + 3).section(u' ', 0, 3) : QString()};
        }
        int left = widths[0];
        for (int col = 0; col < cells.size(); ++col) {
            const int width = widths[std::size_t(col) + 1];
            // Count, price and total are set against the right edge of their cells, 6 pixels in,
            // while their headings stay on the left. In the Count column, which ends at x 560, the
            // digits end at 554.
            const bool number = r > 0 && col >= 2 && col <= 4;
            const QFont f = sans(14, r == 0);
            if (!cells[col].isEmpty()) {
                const int textWidth = QFontMetrics(f).horizontalAdvance(cells[col]);
                const int textLeft = number ? left + width - 6 - textWidth : left + 6;
                // Text too wide for its cell is left out, picture and word list alike, so it
                // neither wraps nor crosses a grid line. An empty cell is therefore possible even
                // where cells holds a text.
                if (textWidth < width - 10) {
                    c.paragraph(cells[col], f, Qt::black, {textLeft, y + 4, width, 20});
                }
            }
            left += width;
        }
    }
    return {QStringLiteral("sheet"), c.image, c.words};
}

// A document viewer: a toolbar and a page strip on grey, one white page of serif text with a heading, two columns,
// a table of figures and a page number.
inline Screen pdfPage()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(82, 86, 89));
    fill(c, {0, 0, 1920, 48}, QColor(50, 54, 57));
    c.paragraph(QStringLiteral("annual-report.pdf"), sans(15), QColor(235, 235, 235), {20, 14, 400, 22});
    c.paragraph(QStringLiteral("3 / 24"), sans(15), QColor(235, 235, 235), {900, 14, 100, 22});
    c.paragraph(QStringLiteral("120%"), sans(15), QColor(235, 235, 235), {1100, 14, 100, 22});
    for (int t = 0; t < 5; ++t) {
        // The third small page is brighter than the others, to match "3 / 24" in the toolbar.
        fill(c, {40, 80 + t * 190, 120, 160}, t == 2 ? QColor(255, 255, 255) : QColor(225, 225, 225));
        c.paragraph(QString::number(t + 1), sans(13), QColor(235, 235, 235), {92, 244 + t * 190, 40, 20});
    }
    // Everything on the page is placed from this rectangle. Its right() is 1499 and its bottom()
    // 1079, the last pixels inside, not one past them.
    const QRect page(420, 64, 1080, 1016);
    fill(c, page, QColor(255, 255, 255));
    c.paragraph(QStringLiteral("Chapter 3. Costs and savings in the second year"), serif(30, true), Qt::black,
                {page.left() + 90, page.top() + 60, 900, 50});
    const int columnWidth = 430;
    for (int col = 0; col < 2; ++col) {
        const int left = page.left() + 90 + col * (columnWidth + 40);
        // The left column takes the texts 0 and 2 in turn and the right one 1 and 3, so the two
        // never show the same text side by side. Texts start between y 204 and 704 and may run to
        // 724, which keeps them above the table at 754.
        for (int p = col, y = page.top() + 140; y < page.top() + 640; p += 2) {
            y = c.paragraph(prose()[p % prose().size()], serif(17), QColor(10, 10, 10),
                            {left, y, columnWidth, page.top() + 660 - y}) +
                10;
        }
    }
    const int tableTop = page.top() + 690;
    const QStringList heads = QStringLiteral("Region|Spent|Saved|Change").split(u'|');
    const QStringList regions = QStringLiteral("North South East West Centre").split(u' ');
    line(c, {page.left() + 90, tableTop, page.right() - 90, tableTop}, Qt::black);
    // Runs one past the number of regions because row 0 is the heading. The last row ends at 960,
    // above the caption at 984.
    for (int r = 0; r <= regions.size(); ++r) {
        const int y = tableTop + 8 + r * 34;
        for (int col = 0; col < 4; ++col) {
            // The test for row 0 has to come first, since regions[r - 1] would otherwise be read
            // at -1. The change runs from -4% in row 1 to 8% in row 5. The remaining two columns
            // count up with r and col: row 1 reads 1511 and 1822.
            const QString text = r == 0     ? heads[col]
                                 : col == 0 ? regions[r - 1]
                                 : col == 3 ? QStringLiteral("%1%").arg(r * 3 - 7)
                                            : QString::number(1200 + r * 311 * col);
            c.paragraph(text, serif(17, r == 0), Qt::black, {page.left() + 90 + col * 220, y, 200, 28});
        }
        if (r == 0) {
            line(c, {page.left() + 90, y + 28, page.right() - 90, y + 28}, Qt::black);
        }
    }
    c.paragraph(QStringLiteral("Table 4. Spending by region, in thousands."), serif(15), QColor(60, 60, 60),
                {page.left() + 90, tableTop + 230, 800, 24});
    c.paragraph(QStringLiteral("17"), serif(15), QColor(60, 60, 60),
                {page.center().x() - 8, page.bottom() - 40, 40, 24});
    return {QStringLiteral("pdf"), c.image, c.words};
}

// A dense terminal: a small monospace font in tight lines filling the width, a process table and a log with times.
inline Screen denseTerminal()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(0, 0, 0));
    const QFont f = mono(12);
    const QStringList names = QStringLiteral("server worker indexer backup mailer sync cron").split(u' ');
    int y = 2;
    fill(c, {0, y, 1920, 16}, QColor(60, 160, 60));
    const QStringList heads = QStringLiteral("PID USER PRI NI VIRT RES SHR S CPU MEM TIME COMMAND").split(u' ');
    for (int i = 0; i < heads.size(); ++i) {
        c.paragraph(heads[i], f, Qt::black, {6 + i * 86, y, 84, 16});
    }
    y += 16;
    // Rows follow each other every 16 pixels without a gap, and the twelve values line up with
    // heads through the same step of 86. Both lists must keep the same length and order.
    for (int r = 0; r < 24; ++r, y += 16) {
        const QStringList cells = {QString::number(1200 + r * 37),
                                   r % 3 ? QStringLiteral("user") : QStringLiteral("root"),
                                   QString::number(20),
                                   QString::number(0),
                                   QStringLiteral("%1M").arg(100 + r * 13),
                                   QStringLiteral("%1M").arg(20 + r * 3),
                                   QStringLiteral("%1M").arg(5 + r),
                                   QStringLiteral("S"),
                                   QString::number(r * 7 % 40) + QStringLiteral(".5"),
                                   QString::number(r % 9) + QStringLiteral(".1"),
                                   QStringLiteral("0:%1.%2").arg(10 + r).arg(r * 3 % 10),
                                   names[r % names.size()]};
        for (int i = 0; i < cells.size(); ++i) {
            c.paragraph(cells[i], f, QColor(200, 200, 200), {6 + i * 86, y, 84, 16});
        }
    }
    y += 8;
    // The log begins 8 pixels below the table and fills the rest of the screen with 41 lines. Each
    // line is drawn in three calls so that time, name and message can have their own ink.
    for (int i = 0; y + 16 <= 1080; ++i, y += 16) {
        const QString time =
            QStringLiteral("12:%1:%2").arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        c.paragraph(time, f, QColor(120, 180, 250), {6, y, 100, 16});
        c.paragraph(names[i % names.size()], f, QColor(230, 200, 90), {86, y, 100, 16});
        // The second part comes from the next prose text, since 5 more is 1 more modulo 4. Both
        // parts have the same length, so a line has 8 to 16 words: for i = 2 it has 6 and 6.
        c.paragraph(sentence(i) + u' ' + sentence(i + 5), f, QColor(210, 210, 210), {166, y, 1740, 16});
    }
    return {QStringLiteral("dense"), c.image, c.words};
}

// A news page: a masthead, a lead story in three columns under a headline, a picture, and a list of other stories.
inline Screen newsPage()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(255, 255, 255));
    c.paragraph(QStringLiteral("The Valley Courier"), serif(44, true), Qt::black, {760, 16, 600, 60});
    line(c, {120, 86, 1800, 86}, Qt::black);
    const QStringList sections = QStringLiteral("World Local Business Science Sport Opinion Weather").split(u' ');
    for (int i = 0; i < sections.size(); ++i) {
        c.paragraph(sections[i], sans(15, true), QColor(40, 40, 40), {300 + i * 190, 96, 180, 24});
    }
    line(c, {120, 128, 1800, 128}, QColor(180, 180, 180));
    c.paragraph(QStringLiteral("New bridge opens after three years of work"), serif(36, true), Qt::black,
                {120, 150, 1200, 50});
    c.paragraph(QStringLiteral("By Clara Jensen, city reporter. Updated 9:40"), sans(14), QColor(110, 110, 110),
                {120, 210, 800, 22});
    fill(c, {120, 246, 1180, 300}, QColor(200, 214, 226));
    c.paragraph(QStringLiteral("People walk across the bridge on its first morning."), sans(13), QColor(90, 90, 90),
                {120, 552, 900, 20});
    for (int col = 0; col < 3; ++col) {
        const int left = 120 + col * 400;
        // Each column starts with another text, as p begins at col. The columns are 380 wide and
        // 400 apart, so the third ends at 1300, flush with the picture above.
        for (int p = col, y = 590; y < 1040; ++p) {
            y = c.paragraph(prose()[p % prose().size()], serif(17), QColor(20, 20, 20), {left, y, 380, 1060 - y}) + 8;
        }
    }
    line(c, {1340, 150, 1340, 1060}, QColor(210, 210, 210));
    c.paragraph(QStringLiteral("Most read"), sans(18, true), Qt::black, {1370, 150, 400, 28});
    // The number stands beside the headline, and y then follows the text: first the headline, then
    // the line below it. Entries therefore vary in height with their wrapping, and the loop counts
    // stories and does not look at the screen edge.
    for (int s = 0, y = 196; s < 8; ++s) {
        c.paragraph(QString::number(s + 1), serif(28, true), QColor(200, 40, 40), {1370, y, 40, 36});
        y = c.paragraph(sentence(s + 6), serif(18, true), Qt::black, {1420, y + 2, 380, 60}) + 2;
        y = c.paragraph(sentence(s + 9), sans(13), QColor(100, 100, 100), {1420, y, 380, 40}) + 18;
        // Drawn inside the gap of 18, 8 pixels below the last text and 10 above the next entry.
        line(c, {1370, y - 10, 1800, y - 10}, QColor(225, 225, 225));
    }
    return {QStringLiteral("news"), c.image, c.words};
}

// A slide show: a strip of small slides on the left, the slide on a gradient with a large title and bullet points.
inline Screen slide()
{
    using namespace screens;
    TextCanvas c({1920, 1080}, QColor(230, 230, 230));
    fill(c, {0, 0, 1920, 40}, QColor(245, 245, 245));
    const QStringList menu = QStringLiteral("File Edit View Insert Slide Arrange Help").split(u' ');
    for (int i = 0; i < menu.size(); ++i) {
        c.paragraph(menu[i], sans(14), Qt::black, {16 + i * 90, 10, 90, 22});
    }
    for (int t = 0; t < 6; ++t) {
        const QRect thumb(30, 70 + t * 160, 220, 124);
        fill(c, thumb, QColor(40, 60, 110));
        c.paragraph(QString::number(t + 1), sans(13), Qt::black, {10, thumb.top(), 18, 20});
    }
    // The slide area is close to 16:9, and the title and bullets are placed from its corner, so it
    // can be moved as a whole.
    const QRect area(300, 80, 1580, 889);
    {
        // The block ends the painter before the title is drawn; the canvas could not be painted on
        // while this one is active.
        QPainter painter(&c.image);
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, QColor(24, 44, 96));
        gradient.setColorAt(1, QColor(40, 90, 150));
        painter.fillRect(area, gradient);
    }
    c.paragraph(QStringLiteral("Plans for the coming season"), sans(56, true), Qt::white,
                {area.left() + 100, area.top() + 80, 1400, 90});
    const QStringList points = {QStringLiteral("Open the garden shop two hours earlier"),
                                QStringLiteral("Three new routes for the evening market"),
                                QStringLiteral("Ask every supplier for the final invoices"),
                                QStringLiteral("Train two more people for the weekend"),
                                QStringLiteral("Report the figures to the team each Friday")};
    for (int i = 0; i < points.size(); ++i) {
        const int y = area.top() + 260 + i * 100;
        // The bullet is centred 25 pixels below the top of the row, about the middle of the large
        // text, which starts 40 pixels further right.
        rounded(c, {area.left() + 110, y + 18, 14, 14}, QColor(255, 200, 60), 7);
        c.paragraph(points[i], sans(36), QColor(240, 244, 255), {area.left() + 150, y, 1300, 60});
    }
    c.paragraph(QStringLiteral("Click to add notes"), sans(16), QColor(120, 120, 120), {320, 1000, 600, 26});
    return {QStringLiteral("slide"), c.image, c.words};
}

// A file dialog over a dimmed window: places, a path bar, a list of files in columns with a header, buttons.
inline Screen fileDialog()
{
    using namespace screens;
    // Only the picture of the web page is used. Its words are dropped, so the word list holds the
    // dialog's text alone, although the page can still be seen faintly around it. A recogniser
    // that reads the dimmed text finds words that are not in the list.
    Screen behind = webPage();
    TextCanvas c({1920, 1080}, Qt::white);
    {
        QPainter painter(&c.image);
        painter.drawImage(0, 0, behind.image);
        // Black at 140 of 255 lets about 45 percent of the page through: its ground of 250 becomes
        // about 113.
        painter.fillRect(c.image.rect(), QColor(0, 0, 0, 140));
    }
    const QRect dialog(360, 140, 1200, 800);
    fill(c, dialog, QColor(246, 246, 246));
    frame(c, dialog, QColor(120, 120, 120));
    c.paragraph(QStringLiteral("Open File"), sans(16, true), Qt::black, {dialog.center().x() - 50, 152, 200, 24});
    line(c, {dialog.left(), 186, dialog.right(), 186}, QColor(210, 210, 210));
    const QStringList path = QStringLiteral("Home Documents Reports 2026").split(u' ');
    for (int i = 0; i < path.size(); ++i) {
        frame(c, {dialog.left() + 230 + i * 140, 198, 130, 32}, QColor(190, 190, 190));
        c.paragraph(path[i], sans(14), Qt::black, {dialog.left() + 244 + i * 140, 204, 120, 22});
    }
    line(c, {dialog.left() + 210, 186, dialog.left() + 210, dialog.bottom() - 70}, QColor(210, 210, 210));
    const QStringList places =
        QStringLiteral("Recent Home Desktop Documents Downloads Music Pictures Videos Trash").split(u' ');
    for (int i = 0; i < places.size(); ++i) {
        c.paragraph(places[i], sans(15), QColor(30, 30, 30), {dialog.left() + 24, 210 + i * 40, 180, 24});
    }
    const int listLeft = dialog.left() + 230;
    const QStringList heads = QStringLiteral("Name|Size|Type|Modified").split(u'|');
    // Offsets from listLeft, shared by the header and the rows so that both stay in line. The
    // columns start at x 590, 1020, 1150 and 1350.
    const int columns[] = {0, 430, 560, 760};
    for (int i = 0; i < 4; ++i) {
        c.paragraph(heads[i], sans(14, true), QColor(60, 60, 60), {listLeft + columns[i], 250, 200, 22});
    }
    line(c, {listLeft, 278, dialog.right() - 20, 278}, QColor(200, 200, 200));
    const QStringList files = QStringLiteral("budget-plan.ods|meeting-notes.txt|supplier-list.csv|summer-photos|"
                                             "invoice-0412.pdf|garden-map.png|release-schedule.odt|recipes|"
                                             "travel-costs.ods|letter-to-bank.odt|backup-2025.tar|team-photo.jpg|"
                                             "quarter-figures.ods|reading-list.txt")
                                  .split(u'|');
    // Goes with files by position, so the two lists must have the same length and order. Entries 3
    // and 7 are the folders, summer-photos and recipes.
    const QStringList types = QStringLiteral("Sheet Text Table Folder Document Picture Document Folder Sheet Document "
                                             "Archive Picture Sheet Text")
                                  .split(u' ');
    for (int i = 0; i < files.size(); ++i) {
        const int y = 290 + i * 34;
        // One row is shown as selected: its blue ground is painted first and its text is then
        // written in white. The ground starts 4 pixels above the text and ends level with the
        // header line.
        if (i == 4) {
            fill(c, {listLeft, y - 4, dialog.right() - 20 - listLeft, 32}, QColor(53, 132, 228));
        }
        const QColor ink = i == 4 ? Qt::white : QColor(20, 20, 20);
        c.paragraph(files[i], sans(14), ink, {listLeft + columns[0], y, 420, 22});
        // Folders show a number of entries and files a size. Entry 3 reads "7 items" and entry 4
        // "400 kB".
        c.paragraph(types[i] == QStringLiteral("Folder") ? QStringLiteral("%1 items").arg(4 + i)
                                                         : QStringLiteral("%1 kB").arg(12 + i * 97),
                    sans(14), ink, {listLeft + columns[1], y, 120, 22});
        c.paragraph(types[i], sans(14), ink, {listLeft + columns[2], y, 180, 22});
        // The days are even numbers from 2 to 28, so the 14 rows stay within the month.
        c.paragraph(QStringLiteral("%1 March 2026").arg(2 + i * 2), sans(14), ink, {listLeft + columns[3], y, 200, 22});
    }
    line(c, {dialog.left(), dialog.bottom() - 70, dialog.right(), dialog.bottom() - 70}, QColor(210, 210, 210));
    const QStringList buttons = {QStringLiteral("Cancel"), QStringLiteral("Open")};
    for (int b = 0; b < 2; ++b) {
        const QRect button(dialog.right() - 300 + b * 150, dialog.bottom() - 54, 130, 38);
        fill(c, button, b == 1 ? QColor(53, 132, 228) : QColor(232, 232, 232));
        c.paragraph(buttons[b], sans(15), b == 1 ? Qt::white : Qt::black, button.adjusted(34, 8, -6, -6));
    }
    return {QStringLiteral("dialog"), c.image, c.words};
}

// The screens drawn here, by name.
inline const std::vector<std::function<Screen()>>& drawnScreens()
{
    // Holds functions, not pictures, so nothing is drawn until one is called, and each call draws
    // anew. The editor needs lambdas because it takes an argument. A new screen has to be entered
    // here, under a name of its own, for screenNamed to find it.
    static const std::vector<std::function<Screen()>> all = {
        mailClient,    [] { return codeEditor(true); },  webPage,  terminal, settingsDialog, chat, spreadsheet, pdfPage,
        denseTerminal, [] { return codeEditor(false); }, newsPage, slide,    fileDialog};
    return all;
}

// The name is known only once a screen is drawn, so this draws them in list order until one
// matches; asking for "dialog" draws all thirteen. Keep the result when it is needed more than
// once. An unknown name gives a Screen with a null image and no words.
inline Screen screenNamed(const QString& name)
{
    for (const auto& make : drawnScreens()) {
        if (Screen s = make(); s.name == name) {
            return s;
        }
    }
    return {};
}

} // namespace vantrop::test
