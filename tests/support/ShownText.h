// What the text items of a view show, read as Qt Quick reads them: a plain text as it is, markup as the text it
// lays out. The automatic format is decided as Text and TextEdit decide it (Qt::mightBeRichText).
//
//   const test::Misshown found = test::misshown(view->rootObject(), hostile);
//   EXPECT_TRUE(found.shownSomewhere && found.texts.isEmpty());
#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace vantrop::test {

// The text one item shows; empty for an item that shows no text.
inline QString shownText(const QQuickItem* item)
{
    const bool input = item->inherits("QQuickTextInput"); // and the fields on it: never markup
    if (!input && !item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
        return {};
    const QString source = item->property("text").toString();
    if (input)
        return source;
    const QVariant format = item->property("textFormat");
    // Text: PlainText 0, RichText 1, AutoText 2, MarkdownText 3, StyledText 4; TextEdit: the same but StyledText.
    int chosen = format.toInt();
    if (chosen == 2)
        chosen = Qt::mightBeRichText(source) ? 1 : 0;
    if (chosen == 0)
        return source;
    QTextDocument document;
    if (chosen == 3)
        document.setMarkdown(source);
    else
        document.setHtml(source);
    return document.toPlainText().replace(QChar::Nbsp, u' ');
}

// One text item: the text it was given and the text it shows.
struct TextItem {
    QString given;
    QString shown;
};

// The text items under `root` (hidden ones too), depth first.
inline QList<TextItem> textItems(const QQuickItem* root)
{
    QList<TextItem> items;
    if (!root)
        return items;
    if (root->inherits("QQuickText") || root->inherits("QQuickTextEdit") || root->inherits("QQuickTextInput"))
        items.append({root->property("text").toString(), shownText(root)});
    for (const QQuickItem* child : root->childItems())
        items += textItems(child);
    return items;
}

// The shown texts of the items given `text` that do not show it as written, and whether any item shows it.
struct Misshown {
    QStringList texts;
    bool shownSomewhere = false;
};

inline Misshown misshown(const QQuickItem* root, const QString& text)
{
    Misshown result;
    for (const TextItem& item : textItems(root)) {
        const bool shows = item.shown.contains(text);
        result.shownSomewhere = result.shownSomewhere || shows;
        if (item.given.contains(text) && !shows)
            result.texts.append(item.shown);
    }
    return result;
}

} // namespace vantrop::test
