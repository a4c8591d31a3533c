// Renders the recognition screens offscreen to PNG files for review without a display:
//   markora_recognition_shots <out-dir>
// Writes scan-progress, review (six features, one edited, one unticked), review-empty,
// review-on-drawing (the review of a full-page scan beside the drawing, its fourth item current),
// feature-edit, key-dialog, full-page-scan, settings and placed (a drawing after "Place All",
// its rectangle balloons over the callouts a recognition engine reported).
//
// The page's callouts come from an in-process engine that answers OCR requests with the words
// of the drawing's own text layer, so the placed balloons can be checked against the page.
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "models/project.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_session.h"
#include "screens/drawing_viewer_screen.h"
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/image_thread_util.h"
#include "services/update/version_check_result.h"
#include "shot_support.h"
#include "widgets/app_fonts.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/recognition/ai_result_dialog.h"
#include "widgets/recognition/api_key_dialog.h"
#include "widgets/recognition/feature_edit_dialog.h"
#include "widgets/recognition/full_page_scan_dialog.h"
#include "widgets/recognition/scan_progress_dialog.h"
#include "widgets/viewer/viewer_actions.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

#include <cstdio>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace markora::shots;

namespace {

// The drawing used for the placed shot; TextLayerEngine reads the same file, so the words it
// reports line up with the page the viewer renders.
const QString kDrawing
    = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings/edocr2/aufspannung.pdf");

// Answers OCR for a whole-page crop from the PDF's text layer (words in 200-dpi pixels).
class TextLayerEngine final : public RecognitionTransport
{
public:
    // Builds the whole reply once, at construction: it loads page 0 with Poppler and turns each
    // text box into one detection. If the file or its first page cannot be opened it returns
    // early, leaving the answer empty.
    explicit TextLayerEngine(const QString &pdf)
    {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
        const std::unique_ptr<Poppler::Page> page = document ? document->page(0) : nullptr;
        if (!page)
            return;
        // Poppler boxes are in points, at 72 per inch; multiplying by 200/72 gives 200-dpi pixels,
        // so an edge at 36 pt lands at 100 px.
        const double scale = 200.0 / 72.0;
        QJsonArray detections;
        for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
            const QRectF r = box->boundingBox();
            QJsonArray points;
            // Corners go in the order top-left, top-right, bottom-right, bottom-left, each as an
            // x/y object in pixels.
            for (const QPointF &p : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})
                points.append(QJsonObject {{u"x"_s, p.x() * scale}, {u"y"_s, p.y() * scale}});
            // Every word gets the same fixed confidence of 0.97 alongside its text and its
            // four-point box.
            detections.append(
                QJsonObject {{u"text_prediction"_s,
                                 QJsonObject {{u"text"_s, box->text()}, {u"confidence"_s, 0.97}}},
                    {u"bounding_box"_s, QJsonObject {{u"points"_s, points}}}});
        }
        // All detections are wrapped as data[0].text_detections and serialised compactly, so
        // postJson can return the bytes unchanged on every matching request.
        m_answer = QJsonDocument(
            QJsonObject {
                {u"data"_s, QJsonArray {QJsonObject {{u"text_detections"_s, detections}}}}})
                       .toJson(QJsonDocument::Compact);
    }
    QString name() const override { return u"text layer"_s; }
    // Only the body is read; the URL and timeout are ignored. A body whose "type" field equals the
    // checked OCR type gets status 200 and the prepared answer. Any other body gets 404 with no
    // payload, and that includes a body that is not a JSON object, since it reads as an empty
    // type.
    QCoro::Task<TransportReply> postJson(
        QString, QByteArray body, std::chrono::milliseconds) override
    {
        if (QJsonDocument::fromJson(body).object().value(u"type"_s).toString() == u"paddleocr"_s)
            co_return TransportReply {200, m_answer, {}};
        co_return TransportReply {404, {}, {}};
    }

private:
    QByteArray m_answer;
};

// Fills the number, description, nominal, both tolerances and criticality from the arguments;
// every other DetectedFeature member keeps its default.
DetectedFeature feature(int number, const QString &text, const QString &nominal,
    const QString &plus, const QString &minus, const QString &criticality)
{
    DetectedFeature f;
    f.balloonNumber = number;
    f.featureDescription = text;
    f.nominalValue = nominal;
    f.tolerancePlus = plus;
    f.toleranceMinus = minus;
    f.criticality = criticality;
    return f;
}

// Polls root's descendants for up to 30 seconds and returns the last visible T it finds, or
// nullptr on timeout. Hidden instances are skipped, so a dialog that is closed but still alive is
// not returned.
template<typename T> T *waitFor(QWidget *root)
{
    T *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (T *w : root->findChildren<T *>()) {
                if (w->isVisible())
                    found = w;
            }
            return found != nullptr;
        },
        30000);
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen then;
    // offscreen needs no display and grab() still paints.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    // Temporary files the app makes go into the scratch directory, which QTemporaryDir removes
    // when main returns.
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Test mode moves the standard locations to test paths, so the run neither reads nor changes
    // the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerEmbedded();
    const QStringList args = QCoreApplication::arguments();
    // The output folder is the first argument, or "shots" under the working directory when none is
    // given.
    const QDir out(args.size() > 1 ? args.at(1) : u"shots"_s);
    QDir().mkpath(out.path());

    DatabaseService database(scratch.filePath(u"shots.db"_s));
    MarkoraApp::Options options;
    // No version check and no splash, so the root window opens straight onto its screens with
    // nothing arriving from outside.
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &database;
    MarkoraApp root(options, nullptr);
    root.resize(1440, 900);
    root.show();
    root.themePreset()->setPreset(AppThemePreset::aerospaceDark);
    // Collects success over every save; a single failed write, or a missing review dialog, makes
    // the exit code 1.
    bool ok = true;
    const auto shootWidget = [&](QWidget *widget, const QString &name) {
        QTest::qWait(300);
        // The 300 ms wait lets layout and animations settle before the grab. save() is written
        // before && ok so it runs even after an earlier failure.
        ok = save(widget->grab(), out.filePath(name + u".png"_s)) && ok;
    };

    // Dialogs on their own.
    {
        ScanProgressDialog progress(&root);
        progress.setAnimationTime(900);
        progress.setStatus(u"Page 2 of 5 · reading turned text"_s, 3, 4);
        progress.open();
        shootWidget(&progress, u"scan-progress"_s);
        progress.finish();
    }
    {
        AiResultDialog review(
            {feature(1, u"Ø12.50 ±0.05"_s, u"Ø 12.50"_s, u"+0.05"_s, u"-0.05"_s, u"major"_s),
                feature(2, u"25.40"_s, u"25.40"_s, u"+0.1"_s, u"-0.1"_s, u"minor"_s),
                feature(3, u"⏥ 0.02"_s, u"0.02"_s, {}, {}, u"critical"_s),
                feature(4, u"R3.2"_s, u"R 3.2"_s, u"+0.2"_s, u"-0.2"_s, u"minor"_s),
                feature(5, u"SEE NOTE 4 FOR SURFACE TREATMENT AND FINISH"_s, {}, {}, {},
                    u"informational"_s),
                feature(6, u"⊕ Ø0.1 A B"_s, u"0.1"_s, {}, {}, u"critical"_s)},
            &root);
        // Index 1 is the second feature (the list is emptied below by removing index 0 six times);
        // it is replaced by a version with a wider tolerance and a higher criticality.
        review.replaceItem(
            1, feature(2, u"25.40 ±0.15"_s, u"25.40"_s, u"+0.15"_s, u"-0.15"_s, u"major"_s));
        // On the same indexing, this unticks the fifth feature, the informational note.
        review.toggleItem(4);
        review.open();
        shootWidget(&review, u"review"_s);
        // Each removal shifts the rest down, so removing index 0 six times empties all six items
        // and leaves the empty-state picture.
        for (int i = 0; i < 6; ++i)
            review.removeItem(0);
        shootWidget(&review, u"review-empty"_s);
    }
    {
        FeatureEditDialog edit(
            feature(2, u"25.40 ±0.15"_s, u"25.40"_s, u"+0.15"_s, u"-0.15"_s, u"major"_s), 2, &root);
        edit.open();
        shootWidget(&edit, u"feature-edit"_s);
    }
    {
        ApiKeyDialog key(&root);
        key.open();
        shootWidget(&key, u"key-dialog"_s);
    }
    {
        SettingsDialog settings(u"Aerospace Dark"_s, &root);
        settings.open();
        shootWidget(&settings, u"settings"_s);
    }

    // A drawing after a full-page scan and "Place All".
    AiBalloonService::instance().setBuiltInTransport(std::make_shared<TextLayerEngine>(kDrawing));
    const Project project {.id = u"shots-project"_s,
        .name = u"Bracket Assembly"_s,
        .createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    // The project has to exist in the provider before the viewer screen is opened under its id.
    root.providers()->projectsProvider().addProject(project);
    const Drawing drawing {.id = u"shots-scan"_s,
        .projectId = project.id,
        .name = u"aufspannung.pdf"_s,
        .filePath = kDrawing,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    // The drawing is stored in the database before the screen is built for it.
    database.insertDrawing(drawing);
    auto *screen = new DrawingViewerScreen(root.context(), drawing, project.id);
    root.navigator()->replace(screen, Transition::none);
    (void)QTest::qWaitFor(
        [screen] {
            // Waiting ends once the canvas has a page image and the screen is no longer rendering.
            // It also ends at once when the page widget is not a DrawingCanvas, and in any case
            // after 30 s.
            auto *canvas = qobject_cast<DrawingCanvas *>(screen->page());
            return !canvas || (!canvas->pageImage().isNull() && !screen->isRendering());
        },
        30000);
    // Hiding the bottom panel leaves more of the window to the drawing in the placed shot.
    screen->setBottomPanelShown(false);
    screen->actions().trigger(ViewerCommand::fullPageScan);
    // When no scan dialog shows up, start is null and the click is skipped; the review wait below
    // then times out and marks the run as failed.
    auto *start = waitFor<FullPageScanDialog>(screen);
    if (start) {
        shootWidget(start, u"full-page-scan"_s);
        // The start button is found by its object name; the click begins the scan that produces
        // the review dialog awaited next.
        QTest::mouseClick(start->findChild<QPushButton *>(u"startScanButton"_s), Qt::LeftButton);
    }
    if (auto *review = waitFor<AiResultDialog>(screen)) {
        // The printed count lets the reviewer compare the listed features with the words on the
        // page.
        std::printf("review lists %lld features\n", static_cast<long long>(review->items().size()));
        shootWidget(review, u"review-scan"_s);
        // The review as the inspector sees it: beside the drawing, three items further down.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : review, Qt::Key_Down);
        // The three Down presses go to the focused widget, or to the review when nothing has
        // focus, and move the current item from the first to the fourth.
        QTest::qWait(300);
        // The review is a separate top-level window, so root.grab() does not contain it; the
        // dialog is painted onto the window picture by hand.
        QPixmap window = root.grab();
        {
            QPainter painter(&window);
            // An alpha of 40 out of 255 darkens the drawing slightly, so the dialog stands out as
            // it would over a modal backdrop.
            painter.fillRect(window.rect(), QColor(0, 0, 0, 40));
            // The dialog's global top-left minus root's global origin gives its place inside the
            // window: a dialog at (700, 240) over a root at (100, 40) is drawn at (600, 200).
            const QPoint at = review->frameGeometry().topLeft() - root.mapToGlobal(QPoint(0, 0));
            painter.drawPixmap(at, review->grab());
        }
        ok = save(window, out.filePath(u"review-on-drawing.png"_s)) && ok;
        // Clicking "Place All" places a balloon for each listed feature on the drawing.
        QTest::mouseClick(review->findChild<QPushButton *>(u"placeButton"_s), Qt::LeftButton);
    } else {
        std::fprintf(stderr, "no review dialog appeared\n");
        ok = false;
    }
    // The 3.5 s wait gives the placement and its animations time to finish before the final
    // picture.
    QTest::qWait(3500);
    // Clearing the selection keeps any selection highlight out of the placed picture.
    screen->session().clearSelection();
    QTest::qWait(400);
    ok = save(root.grab(), out.filePath(u"placed.png"_s)) && ok;
    // The printed count is the number of balloons the provider now holds for this drawing.
    std::printf("%lld balloons placed\n",
        static_cast<long long>(root.providers()->balloonsProvider(drawing.id).state().size()));
    return ok ? 0 : 1;
}
