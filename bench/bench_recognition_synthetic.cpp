// Accuracy and processor time of a full-page scan on the synthetic corpus
// (bench/synthetic_callouts.h): every page goes the app's own way — PNG, crop and
// preprocess, the built-in engine behind its transport with the page budget of the
// preferences, the answer parser — and what comes back is scored against the truth the
// generator kept. A callout is read right when its nominal is, and right with its tolerance
// when its limits are too (callouts that write no tolerance count on their nominal alone).
// Prints recall and precision of both, per form of callout and per look of page, and the
// processor time of each page with the note of a reading that stopped at its budget.
//
//   nice -n 10 build/bench/bench_recognition_synthetic [pages]    (18 unless given)
//   MARKORA_BENCH_VERBOSE=1 …   also lists what was missed and what was read wrongly
//   MARKORA_BENCH_PAGES=<dir> …  also writes the pages as PNG files, to look at
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/built_in_recognizer.h"
#include "services/recognition/image_thread_util.h"
#include "services/recognition/recognition_cancel.h"

#include "bench/synthetic_callouts.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <ctime>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

std::optional<double> numberIn(const QString &text)
{
    static const QRegularExpression number(u"[+\\-]?\\d*\\.?\\d+"_s);
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = m.captured(0).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool same(double a, double b)
{
    return std::abs(a - b) < 6e-4;
}

bool nominalRight(const synthetic::Callout &truth, const DetectedFeature &found)
{
    const QString nominal = found.nominalValue.value_or(QString());
    if (!truth.nominalText.isEmpty()) {
        const auto squash = [](QString s) { return s.remove(u' ').toLower(); };
        return squash(nominal + found.featureDescription.value_or(QString()))
            .contains(squash(truth.nominalText));
    }
    const std::optional<double> value
        = numberIn(nominal.startsWith(u'-') ? nominal.mid(1) : nominal);
    if (!value)
        return false;
    if (same(std::abs(*value), truth.nominal))
        return true;
    // A limit dimension has no one nominal: either limit, or their middle, is a fair reading.
    return truth.form == u"limits"_s && truth.upper && truth.lower
        && (same(*value, *truth.upper) || same(*value, *truth.lower)
            || same(*value, (*truth.upper + *truth.lower) / 2));
}

// The limits a feature gives its size: its written limits, else its nominal and deviations.
std::optional<std::pair<double, double>> limitsOf(const DetectedFeature &found)
{
    const std::optional<double> upper = numberIn(found.upperLimit.value_or(QString()));
    const std::optional<double> lower = numberIn(found.lowerLimit.value_or(QString()));
    if (upper && lower)
        return std::pair {std::max(*upper, *lower), std::min(*upper, *lower)};
    const std::optional<double> nominal = numberIn(found.nominalValue.value_or(QString()));
    const std::optional<double> plus = numberIn(found.tolerancePlus.value_or(QString()));
    const std::optional<double> minus = numberIn(found.toleranceMinus.value_or(QString()));
    if (!nominal || !plus || !minus)
        return std::nullopt;
    const double a = *nominal + *plus;
    const double b = *nominal + (*minus > 0 ? -*minus : *minus);
    return std::pair {std::max(a, b), std::min(a, b)};
}

bool toleranceRight(const synthetic::Callout &truth, const DetectedFeature &found)
{
    if (!truth.upper || !truth.lower)
        return true;
    const std::optional<std::pair<double, double>> limits = limitsOf(found);
    return limits && same(limits->first, *truth.upper) && same(limits->second, *truth.lower);
}

struct Tally
{
    int expected = 0;
    int found = 0;
    int nominal = 0;
    int both = 0;
    int foundNominal = 0; // reported features whose nominal matched a callout
    int foundBoth = 0;
};

QString percent(int part, int whole)
{
    return whole == 0 ? u"-"_s : QString::number(100.0 * part / whole, 'f', 1) + u" %"_s;
}

void print(const QString &name, const Tally &t)
{
    std::printf("%-16s callouts %4d  nominal %7s / %7s   nominal+tolerance %7s / %7s\n",
        qPrintable(name), t.expected, qPrintable(percent(t.nominal, t.expected)),
        qPrintable(percent(t.foundNominal, t.found)), qPrintable(percent(t.both, t.expected)),
        qPrintable(percent(t.foundBoth, t.found)));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int pages = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 18;
    const bool verbose = qEnvironmentVariableIsSet("MARKORA_BENCH_VERBOSE");

    AiBalloonService &service = AiBalloonService::instance();
    service.setBuiltInTransport(std::make_shared<BuiltInRecognitionTransport>());
    // The page budget bounds the reading; the wall-clock limit is left wide so a loaded
    // machine does not cut a page short of it.
    service.setTimeLimits({std::chrono::milliseconds(300000), std::chrono::milliseconds(1000),
        std::chrono::milliseconds(1000)});

    const QList<synthetic::Page> corpus = synthetic::corpus(pages, 20261214);
    Tally total;
    QMap<QString, Tally> byForm;
    QMap<QString, Tally> byLook;
    double processorSeconds = 0;
    double slowest = 0;
    int stopped = 0;
    for (qsizetype n = 0; n < corpus.size(); ++n) {
        const synthetic::Page &page = corpus[n];
        if (const int only = qEnvironmentVariableIntValue("MARKORA_BENCH_ONLY");
            only > 0 && only != n + 1)
            continue;
        const QByteArray png = ImageThreadUtil::encodePng(page.image);
        if (const QString dir = qEnvironmentVariable("MARKORA_BENCH_PAGES"); !dir.isEmpty())
            page.image.save(dir + u"/synthetic-%1.png"_s.arg(n + 1));
        RecognitionCancel run;
        const std::clock_t start = std::clock();
        const QList<DetectedFeature> features = QCoro::waitFor(service.detectFeaturesInRegion(
            0, png, QSizeF(page.image.size()), QRectF(0, 0, 1, 1), &run));
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        processorSeconds += seconds;
        slowest = std::max(slowest, seconds);
        if (!run.notes().isEmpty())
            ++stopped;

        Tally pageTally;
        QList<bool> used(features.size(), false);
        QList<bool> usedBoth(features.size(), false);
        for (const synthetic::Callout &truth : page.callouts) {
            const QRectF near = truth.box.adjusted(-12, -12, 12, 12);
            qsizetype match = -1;
            for (qsizetype i = 0; i < features.size(); ++i) {
                const QRectF box = features[i].imageBox();
                const QPointF centre(
                    box.center().x() * page.image.width(), box.center().y() * page.image.height());
                if (!used[i] && near.contains(centre) && nominalRight(truth, features[i])) {
                    match = i;
                    break;
                }
            }
            Tally &form = byForm[truth.form];
            Tally &look = byLook[page.look + (page.inch ? u" inch"_s : u" metric"_s)];
            for (Tally *t : {&pageTally, &form, &look})
                ++t->expected;
            if (match < 0) {
                if (verbose)
                    std::printf("  page %lld missed   %-12s %s  at %.0f,%.0f %.0fx%.0f\n",
                        static_cast<long long>(n + 1), qPrintable(truth.form),
                        qPrintable(truth.text), truth.box.x(), truth.box.y(), truth.box.width(),
                        truth.box.height());
                continue;
            }
            used[match] = true;
            const bool both = toleranceRight(truth, features[match]);
            usedBoth[match] = both;
            for (Tally *t : {&pageTally, &form, &look}) {
                ++t->nominal;
                t->both += both ? 1 : 0;
            }
            if (verbose && !both)
                std::printf("  page %lld limits   %-12s %s  read %s %s/%s [%s…%s]\n",
                    static_cast<long long>(n + 1), qPrintable(truth.form), qPrintable(truth.text),
                    qPrintable(features[match].nominalValue.value_or(QString())),
                    qPrintable(features[match].tolerancePlus.value_or(QString())),
                    qPrintable(features[match].toleranceMinus.value_or(QString())),
                    qPrintable(features[match].lowerLimit.value_or(QString())),
                    qPrintable(features[match].upperLimit.value_or(QString())));
        }
        pageTally.found = int(features.size());
        pageTally.foundNominal = int(std::count(used.begin(), used.end(), true));
        pageTally.foundBoth = int(std::count(usedBoth.begin(), usedBoth.end(), true));
        if (verbose) {
            for (qsizetype i = 0; i < features.size(); ++i) {
                if (!used[i])
                    std::printf("  page %lld extra    %s\n", static_cast<long long>(n + 1),
                        qPrintable(features[i].featureDescription.value_or(QString())));
            }
        }
        Tally &look = byLook[page.look + (page.inch ? u" inch"_s : u" metric"_s)];
        look.found += pageTally.found;
        look.foundNominal += pageTally.foundNominal;
        look.foundBoth += pageTally.foundBoth;
        total.expected += pageTally.expected;
        total.found += pageTally.found;
        total.nominal += pageTally.nominal;
        total.both += pageTally.both;
        total.foundNominal += pageTally.foundNominal;
        total.foundBoth += pageTally.foundBoth;
        std::printf("page %2lld %-8s %-6s %5.1f s processor  %s\n", static_cast<long long>(n + 1),
            qPrintable(page.look), page.inch ? "inch" : "metric", seconds,
            qPrintable(run.notes().join(u"; "_s)));
        print(u"  this page"_s, pageTally);
        std::fflush(stdout);
    }
    std::printf("\nby form (recall of nominal; of nominal and tolerance):\n");
    for (auto it = byForm.cbegin(); it != byForm.cend(); ++it)
        std::printf("  %-12s %4d  %7s  %7s\n", qPrintable(it.key()), it->expected,
            qPrintable(percent(it->nominal, it->expected)),
            qPrintable(percent(it->both, it->expected)));
    std::printf("\nby look of page (recall / precision):\n");
    for (auto it = byLook.cbegin(); it != byLook.cend(); ++it)
        print(u"  "_s + it.key(), *it);
    std::printf("\n");
    print(u"synthetic"_s, total);
    std::printf("processor time: %.1f s over %lld pages, %.1f s a page, slowest %.1f s; %d "
                "stopped at the budget of %d s\n",
        processorSeconds, static_cast<long long>(corpus.size()),
        processorSeconds / double(std::max<qsizetype>(1, corpus.size())), slowest, stopped,
        AiBalloonService::pageBudgetSeconds());
    service.setBuiltInTransport(nullptr);
    return 0;
}
