/*
 * Uses Qt's QTextLayout to count how many wrapped lines a Latin-1 text takes at a given width. The
 * constructor splits the text into paragraphs at '\n' and builds the font once. Each Layout call
 * then lays out every paragraph again and adds up the lines.
 */
#include "platform/bench/text_layout_peer.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

struct TTextLayoutPeer::TParagraphs {
    QStringList paragraphs;
    QFont font;
};

TTextLayoutPeer::TTextLayoutPeer(const std::string& latin1, const std::u16string& family, int pixelSize)
    : fParagraphs(std::make_unique<TParagraphs>()) {
    // Splitting at '\n' keeps empty pieces, so a trailing newline leaves an empty last paragraph.
    fParagraphs->paragraphs = QString::fromLatin1(latin1.data(), qsizetype(latin1.size())).split('\n');
    fParagraphs->font = QFont(QString::fromUtf16(family.data(), qsizetype(family.size())));
    fParagraphs->font.setPixelSize(pixelSize);
}

TTextLayoutPeer::~TTextLayoutPeer() = default;

long TTextLayoutPeer::Layout(int width) const {
    long lines = 0;
    for (const QString& paragraph : fParagraphs->paragraphs) {
        QTextLayout layout(paragraph, fParagraphs->font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each setLineWidth fills the new line with as much text as fits the width; createLine
        // returns an invalid line once the paragraph's text is used up, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}
