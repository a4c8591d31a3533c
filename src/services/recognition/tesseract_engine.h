#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace markora {

// One piece of text the engine read: a line of words as the engine groups them, its
// confidence 0..1 and its quadrilateral in the pixels of the image it was given.
struct OcrToken
{
    QString text;
    double confidence = 0;
    std::array<QPointF, 4> points {};
    // A bare whole number the engine found standing free, as a size stands (see the answer's
    // "free_standing_size"): the answer parser keeps it where it drops other whole numbers.
    bool freeStandingSize = false;
};

// How far one page's reading may go. The budget is processor time of the reading thread, so
// a loaded machine does not cut a page short; the deadline is the caller's own time limit on
// the wall clock. Both, and the cancel flag, are watched inside the engine's word
// recognition as well as between passes: a stop ends the page within a word or a frame.
struct OcrLimits
{
    std::chrono::milliseconds budget {20000};
    std::optional<std::chrono::steady_clock::time_point> deadline;
    const std::atomic<bool> *cancelled = nullptr;
    // Processor time of the calling thread; tests hand in a clock of their own.
    std::function<std::chrono::nanoseconds()> processorTime;
    // Called as each pass begins: its number from 1, the page's pass count, what it reads.
    std::function<void(int pass, int passCount, const QString &step)> onPass;
};

// One page as read: the tokens of the passes that ran to their end, and why it stopped short.
struct OcrPage
{
    enum class Stop { none, budget, deadline, cancelled };

    QList<OcrToken> tokens;
    int passesRead = 0;
    int passCount = 0;
    Stop stopped = Stop::none;
    std::chrono::milliseconds processorTime {0};
};

// The built-in offline OCR engine. Reads a drawing image upright and turned a quarter both
// ways (a third of all dimensions on a drawing run vertically), maps what the turned passes
// read back onto the image and keeps one reading of each place. Safe to call from several
// threads: every thread gets its own engine instance, as the library requires.
class TesseractEngine final
{
public:
    TesseractEngine() = delete;

    // False when the engine's language data cannot be found; recognition then answers nothing.
    static bool available();

    // PNG (or any raster format Qt reads) → tokens; undecodable bytes give no tokens.
    static QList<OcrToken> recognize(const QByteArray &imageBytes);
    static QList<OcrToken> recognize(const QImage &image);
    static OcrPage read(const QImage &image, const OcrLimits &limits);
    // The processor time the calling thread has used.
    static std::chrono::nanoseconds threadProcessorTime();

    // The answer shape of the recognition service's OCR request:
    // {"data": [{"text_detections": [{"text_prediction": {"text", "confidence"},
    //                                 "bounding_box": {"points": [{x, y} × 4]}}]}]}
    static QJsonObject toAnswer(const QList<OcrToken> &tokens);

    // How a page writes numbers below one: "0.25" (metric drawings) or ".250" (inch
    // drawings). A point the engine lost is put back the page's way; until the page's
    // readings have been counted it is left lost.
    enum class DecimalStyle { unknown, leadingZero, leadingPoint };

    // What the engine saw of one character of a reading: how sure it was of it (0..1, below
    // zero when not known), and for a plus sign whether a bar lies under it at the foot of
    // the line, as under the plus-minus sign.
    struct CharacterEvidence
    {
        double confidence = -1;
        bool barBelow = false;
        // The glyph read as this figure or letter is shaped as the diameter sign: a ring
        // crossed by a stroke that reaches out of it at the lower left and the upper right.
        bool diameterShape = false;
        // The glyph is a speck at the foot of the line, as small as a decimal point.
        bool pointShape = false;
        // A speck as small as a point stands at the foot just before this figure, unread.
        bool pointBefore = false;
    };
    // A reading with the evidence of each of its characters; no evidence at all when the
    // list is empty, else one entry per character of the text.
    struct EvidencedText
    {
        QString text;
        QList<CharacterEvidence> evidence;
    };

    // The engine misreads the diameter sign as "@", "©" and the like, the counterbore as
    // "LI", the plus-minus sign as "+", "*" or "4"; puts the signs back where the engine's own
    // evidence says so: a character that is in no callout's alphabet, a character the engine
    // doubted, the bar under a plus sign, the strokes of a frame, the page's way of writing
    // numbers below one. A pattern alone changes nothing: a correct reading stays as read.
    // Characters a repair wrote carry no evidence.
    static EvidencedText repair(const EvidencedText &read, DecimalStyle style);
    static QString repairReading(const QString &text, DecimalStyle style = DecimalStyle::unknown);

    // The repairs by name, each with the evidence it needs (diagnostics and tests).
    static QList<std::pair<QString, QString>> repairRules();
};

} // namespace markora
