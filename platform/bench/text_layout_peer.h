#pragma once
// Qt's own text layout, the peer of the editor's text layout in the benchmarks: each paragraph
// of a Latin-1 text laid out in one font to one width, the text held ready between runs.

#include <memory>
#include <string>

class TTextLayoutPeer {
public:
    // The text's paragraphs end at "\n"; the font is the family at the pixel size.
    TTextLayoutPeer(const std::string& latin1, const std::u16string& family, int pixelSize);
    ~TTextLayoutPeer();
    TTextLayoutPeer(const TTextLayoutPeer&) = delete;
    TTextLayoutPeer& operator=(const TTextLayoutPeer&) = delete;

    // Lays every paragraph out to the width; answers the lines made.
    long Layout(int width) const;

private:
    struct TParagraphs;
    std::unique_ptr<TParagraphs> fParagraphs;
};
