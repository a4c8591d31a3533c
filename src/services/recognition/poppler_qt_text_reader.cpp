#include "services/recognition/poppler_qt_text_reader.h"

#include "services/recognition/text_run_chain.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// A word box spans its font's ascent over its descent, which fonts state very differently
// (from 0.9 to 1.6 of the font size on the shared drawings); the advance of a figure is nearly
// the same in every font drawings use, about 0.55 of the size. The glyph reader's height is
// 0.95 of the size.
constexpr double kFigureAdvance = 0.556;
constexpr double kGlyphHeight = TextRun::kAscent + TextRun::kDescent;
// Where words of the page have no figures to measure them by.
constexpr double kHeightOfBox = 0.83;

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The reading direction of a word in clockwise quarter turns of the shown page: 0 level, 1 down
// the page, 2 upside down, 3 up the page. The characters' boxes follow each other in reading
// order; a single character's box is taller than wide when it stands upright or upside down,
// and takes the direction of the word before it where that fits.
int quarterTurnsOf(const Poppler::TextBox &box, int previous)
{
    const QRectF first = box.charBoundingBox(0);
    QRectF last;
    for (qsizetype i = box.text().size() - 1; i > 0 && last.isNull(); --i)
        last = box.charBoundingBox(int(i));
    if (!first.isNull() && !last.isNull()) {
        const QPointF step = last.center() - first.center();
        if (step.manhattanLength() > 1e-3) {
            if (std::abs(step.x()) >= std::abs(step.y()))
                return step.x() > 0 ? 0 : 2;
            return step.y() > 0 ? 1 : 3;
        }
    }
    const QRectF whole = box.boundingBox();
    const bool upright = whole.height() >= whole.width();
    if (upright == (previous % 2 == 0))
        return previous;
    // Drawings letter vertical text to be read from the right: up the page.
    return upright ? 0 : 3;
}

// One word box as the library gives it, with what the run is made from.
struct Word
{
    QString text;
    QRectF bounds;
    int turns = 0;
    bool endsRun = false;
    double height = 0; // across the reading direction
    double size = 0; // from its figures; 0 without figures
};

QPointF rightOf(int turns)
{
    static const std::array<QPointF, 4> rights {
        QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1)};
    return rights[size_t(turns)];
}

// The glyph height of a word from the advance of its figures.
double sizeFromFigures(const Poppler::TextBox &box, int turns)
{
    const QString text = box.text();
    QList<double> advances;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QRectF glyph = box.charBoundingBox(int(i));
        if (text[i].isDigit() && !glyph.isNull())
            advances.append(turns % 2 == 0 ? glyph.width() : glyph.height());
    }
    return kGlyphHeight * median(advances) / kFigureAdvance;
}

TextRun runOf(const Word &word)
{
    const QPointF right = rightOf(word.turns);
    const QPointF up(right.y(), -right.x());
    const QRectF &box = word.bounds;
    double along0 = std::numeric_limits<double>::max();
    double along1 = std::numeric_limits<double>::lowest();
    for (const QPointF &corner :
        {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        along0 = std::min(along0, dot(corner, right));
        along1 = std::max(along1, dot(corner, right));
    }
    // The run's glyph box is centred where the word box is.
    const double middle = dot(box.center(), up);
    const double baseline
        = middle - (TextRun::kAscent - TextRun::kDescent) / 2 / kGlyphHeight * word.size;
    return {word.text, along0 * right + baseline * up, along1 * right + baseline * up, right, up,
        word.size, std::atan2(right.y(), right.x())};
}

} // namespace

QString PopplerQtTextReader::name() const
{
    return u"word boxes"_s;
}

std::optional<TextLayerPage> PopplerQtTextReader::readPage(
    const QString &pdfPath, int pageIndex) const
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfPath);
    if (!document || document->isLocked() || pageIndex < 0 || pageIndex >= document->numPages())
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = document->page(pageIndex);
    if (!page)
        return std::nullopt;
    QList<Word> words;
    int turns = 0;
    for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
        Word word;
        word.text = box->text().trimmed();
        word.bounds = box->boundingBox();
        if (word.text.isEmpty() || word.bounds.width() <= 0 || word.bounds.height() <= 0) {
            if (!words.isEmpty())
                words.last().endsRun = true;
            continue;
        }
        turns = quarterTurnsOf(*box, turns);
        word.turns = turns;
        word.height = turns % 2 == 0 ? word.bounds.height() : word.bounds.width();
        word.size = sizeFromFigures(*box, turns);
        // Words the library parted without a space between them (a change of font) may join
        // again; a space, or the end of a line, ends the word.
        word.endsRun = box->hasSpaceAfter() || !box->nextWord();
        words.append(word);
    }
    // Words without figures take the page's ratio of glyph height to box height: drawings use
    // one or two fonts.
    QList<double> ratios;
    for (const Word &word : std::as_const(words)) {
        if (word.size > 0)
            ratios.append(word.size / word.height);
    }
    const double ratio = ratios.isEmpty() ? kHeightOfBox : median(ratios);
    TextRunChain chain;
    for (Word &word : words) {
        if (word.size <= 0)
            word.size = ratio * word.height;
        chain.add(runOf(word));
        if (word.endsRun)
            chain.close();
    }
    return TextLayerPage {page->pageSizeF(), chain.takeRuns()};
}

} // namespace markora
