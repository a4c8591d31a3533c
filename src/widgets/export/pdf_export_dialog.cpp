/*
 * Builds the PDF export studio: a left column choosing page size, orientation, content layout and
 * inspector name, a centre area showing rendered report pages, and a bottom bar with a summary and
 * pre-export findings. Every change bumps m_revision through invalidate and starts the debounce
 * timer, whose timeout calls regenerate to ask PdfPreviewGenerator for pages. showPreview keeps
 * only a result whose revision still matches. Nothing is generated until loadContext has fetched
 * the ReportContext. Save and print reuse the shown PDF when it matches the current revision and
 * nothing is pending; otherwise they generate a fresh one through ExportService.
 */
#include "widgets/export/pdf_export_dialog.h"

#include "common/clock.h"
#include "common/error.h"
#include "services/export/export_service.h"
#include "services/export/report_settings.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/export/drawing_capture.h"
#include "widgets/export/pdf_printer.h"
#include "widgets/export/report_saver.h"
#include "widgets/material_icon.h"
#include "widgets/progress_ring.h"
#include "widgets/screen_fit.h"
#include "widgets/title_bar.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace markora {

namespace {

// Accent for checked choices, the header icon, both progress rings and the save button;
// warningColor tints the finding chips and okColor the passed-check chip.
constexpr QRgb chosenColor = 0xFF0284C7;
constexpr QRgb warningColor = 0xFFF59E0B;
constexpr QRgb okColor = 0xFF10B981;
// Initial size of the dialog, set before ScreenFit is installed; columnWidth is the fixed width of
// the left scroll area.
constexpr int dialogWidth = 1200;
constexpr int dialogHeight = 780;
constexpr int columnWidth = 340;
// Typing in the inspector field regenerates once the keys rest this long.
constexpr int debounceMs = 120;

// One choice of the left column: a radio row with label and description, a tile with the
// icon over the label, or a row with icon and label. The chosen one is drawn in the accent
// colour on the same colour at 15 % with a 1.5 px border.
class StudioChoice final : public QAbstractButton
{
public:
    // As buildChoices uses them: radio rows hold the page sizes, tiles the orientations, and icon
    // rows the content layouts.
    enum class Kind { radio, tile, iconRow };

    // detail is painted only by the radio kind, and icon only by tile and iconRow, so each caller
    // passes an empty string for the part its kind ignores.
    StudioChoice(Kind kind, const QString &label, const QString &detail, const QString &icon,
        QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_kind(kind)
        , m_detail(detail)
        , m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        // Auto-exclusive works among buttons sharing a parent widget; buildChoices puts each group
        // in its own container, so one size, one orientation and one layout stay checked
        // independently.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        // The choices take no keyboard focus, so they stay out of the tab chain and are driven by
        // the mouse.
        setFocusPolicy(Qt::NoFocus);
        // Heights per kind: 44 fits the radio's two text lines (label at top + 4, detail at top +
        // 22), 58 fits the tile's 22 px icon over its label at top + 32, and 38 fits one icon row.
        setFixedHeight(kind == Kind::radio ? 44 : kind == Kind::tile ? 58 : 38);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = ActiveTheme::instance().theme();
        const QColor accent = QColor::fromRgba(chosenColor);
        // Inset by half the 1.5 px checked border, so the stroke stays inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = accent;
        fill.setAlphaF(0.15f);
        QColor idleBorder = theme.border;
        if (isChecked()) {
            p.setPen(QPen(accent, 1.5));
            p.setBrush(fill);
        } else {
            p.setPen(QPen(idleBorder, 1.0));
            QColor idle = theme.text;
            // Unchecked choices get a faint wash of the text colour, stronger under the mouse;
            // enterEvent and leaveEvent repaint, so the wash follows the pointer.
            idle.setAlphaF(underMouse() ? 0.06f : 0.02f);
            p.setBrush(idle);
        }
        p.drawRoundedRect(r, 8, 8);
        const QColor ink = isChecked() ? accent : theme.text;
        QColor muted = theme.text;
        muted.setAlphaF(0.6f);

        switch (m_kind) {
        case Kind::radio: {
            // A 16 px ring 12 px from the left edge, vertically centred; when checked, an 8 px dot
            // (inset 4 on each side) fills its middle.
            const QRectF dot(r.left() + 12, r.center().y() - 8, 16, 16);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(isChecked() ? accent : muted, 1.6));
            p.drawEllipse(dot);
            if (isChecked()) {
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawEllipse(dot.adjusted(4, 4, -4, -4));
            }
            p.setPen(ink);
            p.setFont(AppFonts::inter(13, QFont::DemiBold));
            // Label and detail start 12 px right of the ring and are 50 px narrower than the row,
            // leaving a right margin.
            p.drawText(QRectF(dot.right() + 12, r.top() + 4, r.width() - 50, 19),
                Qt::AlignLeft | Qt::AlignVCenter, text());
            p.setPen(muted);
            p.setFont(AppFonts::inter(11));
            p.drawText(QRectF(dot.right() + 12, r.top() + 22, r.width() - 50, 17),
                Qt::AlignLeft | Qt::AlignVCenter, m_detail);
            break;
        }
        case Kind::tile: {
            // A 22 px icon centred horizontally near the top, with the label drawn below it across
            // the full tile width.
            MaterialIcon::paint(p, m_icon, QRectF(r.center().x() - 11, r.top() + 8, 22, 22), ink);
            p.setPen(ink);
            p.setFont(AppFonts::inter(11, QFont::DemiBold));
            p.drawText(QRectF(r.left() + 2, r.top() + 32, r.width() - 4, 20),
                Qt::AlignHCenter | Qt::AlignVCenter, text());
            break;
        }
        case Kind::iconRow: {
            // A 20 px icon at the left; the text starts at 42 px to clear it.
            MaterialIcon::paint(p, m_icon, QRectF(r.left() + 12, r.center().y() - 10, 20, 20), ink);
            p.setPen(ink);
            p.setFont(AppFonts::inter(13, QFont::DemiBold));
            p.drawText(QRectF(r.left() + 42, r.top(), r.width() - 50, r.height()),
                Qt::AlignLeft | Qt::AlignVCenter, text());
            break;
        }
        }
    }

    // Hover changes the unchecked fill through underMouse(), so both enter and leave request a
    // repaint after the base handling.
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    Kind m_kind;
    QString m_detail;
    QString m_icon;
};

// A small bold heading for a column section, in the theme's text colour at 60 % alpha; the
// transparent background keeps the column's own background behind it.
QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(AppFonts::inter(11, QFont::Bold, 1.0));
    QColor muted = ActiveTheme::instance().theme().text;
    muted.setAlphaF(0.6f);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(cssColor(muted)));
    return label;
}

// Prefers the message of the app's Error type and falls back to what(), read as UTF-8, for any
// other exception.
QString errorText(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

// The system print dialog, then the pages; a printer that fails is reported, never thrown.
QCoro::Task<> printReport(QPointer<QWidget> parent, QByteArray pdf)
{
    // Any std::exception from starting or awaiting the print lands in the catch below, so the task
    // never ends with an exception.
    try {
        QCoro::Task<bool> printing
            = PdfPrinter::printPdf(parent, pdf, QStringLiteral("Quality Inspection Report"));
        co_await printing;
    } catch (const std::exception &e) {
        // The toast goes to the studio's parent window, since the studio may have closed during
        // printing; when the studio is gone, no host is available and null is passed.
        QWidget *host = parent ? parent->parentWidget() : nullptr;
        AppToast::error(host, QStringLiteral("Operation Failed"), errorText(e));
    }
}

} // namespace

// m_findings starts from preExportCheck over the balloons alone; missing-glyph findings join later
// through refreshGlyphFindings, once the context is loaded. The generator is parented to the
// dialog.
PdfExportDialog::PdfExportDialog(Inputs inputs, QWidget *parent)
    : QDialog(parent)
    , m_inputs(std::move(inputs))
    , m_findings(preExportCheck(m_inputs.balloons))
    , m_generator(new PdfPreviewGenerator(this))
{
    setObjectName(QStringLiteral("pdfExportDialog"));
    setWindowTitle(QStringLiteral("PDF Export & Print Studio"));
    resize(dialogWidth, dialogHeight);
    ScreenFit::install(this);
    // The default print path, called by handlePrint through m_printHandler. The task starts at
    // once; QCoro::connect only attaches an empty callback guarded by the given widget, so nothing
    // waits on it.
    m_printHandler = [](QWidget *parent, const QByteArray &pdf) {
        QCoro::connect(printReport(parent, pdf), parent, [] {});
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildChoices());
    body->addWidget(buildPreview(), 1);
    layout->addLayout(body, 1);
    layout->addWidget(buildBottomBar());

    // Single-shot: start() from typing restarts the 120 ms wait on each key, while start(0) from
    // the setters and loadContext fires on the next event-loop pass; either way regenerate runs
    // once per rest.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &PdfExportDialog::regenerate);
    // showPreview receives every result and drops those of an older revision; started raises the
    // progress pill over the pages.
    connect(m_generator, &PdfPreviewGenerator::ready, this, &PdfExportDialog::showPreview);
    connect(m_generator, &PdfPreviewGenerator::started, this, [this] {
        m_progress->show();
        m_progress->raise();
    });

    // Checks the buttons of the initial size, orientation and layout and fills the bottom bar
    // before any context or preview exists.
    refreshChoices();
    refreshBottomBar();
    // Fetches the report context asynchronously. Until it arrives, regenerate returns early and
    // isGenerating reports true, so the progress pill shown by buildPreview stays up.
    QCoro::connect(loadContext(), this, [] {});
}

PdfExportDialog::~PdfExportDialog() = default;

// open() shows the dialog window-modal without blocking; WA_DeleteOnClose frees it on close, so
// the returned pointer is valid only until then.
PdfExportDialog *PdfExportDialog::show(Inputs inputs, QWidget *parent)
{
    auto *dialog = new PdfExportDialog(std::move(inputs), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

QWidget *PdfExportDialog::buildHeader()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("studioHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(22, 16, 14, 14);
    row->setSpacing(12);
    auto *icon = new QLabel;
    // Rendered at the dialog's device pixel ratio, so the 28 px icon stays sharp on high-density
    // screens.
    icon->setPixmap(MaterialIcon::pixmap(
        QStringLiteral("picture_as_pdf"), 28, QColor::fromRgba(chosenColor), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("PDF Export & Print Studio"));
    title->setFont(AppFonts::inter(18, QFont::Bold));
    auto *subtitle = new QLabel(
        QStringLiteral("Customize page size, orientation, and content with live preview"));
    subtitle->setFont(AppFonts::inter(12));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.unselectedTab)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    // The header's close button and the bottom bar's Cancel both reject the dialog.
    connect(close, &IconButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget *PdfExportDialog::buildChoices()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("studioChoices"));
    scroll->setFixedWidth(columnWidth);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 4, 16, 12);
    layout->setSpacing(6);

    layout->addWidget(sectionTitle(QStringLiteral("PAGE SIZE")));
    auto *sizes = new QWidget;
    auto *sizeColumn = new QVBoxLayout(sizes);
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    sizeColumn->setSpacing(5);
    // One radio per page size in ExportFormats order. The index in m_sizeButtons matches the index
    // in pageSizes(), which refreshChoices relies on; the orientation and layout groups follow the
    // same rule.
    for (const ExportPageSize size : ExportFormats::pageSizes()) {
        auto *choice = new StudioChoice(StudioChoice::Kind::radio, ExportFormats::label(size),
            ExportFormats::description(size), QString());
        choice->setObjectName(QStringLiteral("size_") + ExportFormats::label(size));
        // clicked rather than toggled: the programmatic setChecked in refreshChoices emits no
        // clicked, so updating the buttons never calls a setter back.
        connect(choice, &QAbstractButton::clicked, this, [this, size] { setPageSize(size); });
        sizeColumn->addWidget(choice);
        m_sizeButtons.append(choice);
    }
    layout->addWidget(sizes);

    layout->addSpacing(4);
    layout->addWidget(sectionTitle(QStringLiteral("ORIENTATION")));
    auto *orientations = new QWidget;
    auto *orientationRow = new QHBoxLayout(orientations);
    orientationRow->setContentsMargins(0, 0, 0, 0);
    orientationRow->setSpacing(6);
    for (const ExportOrientation orientation : ExportFormats::orientations()) {
        auto *choice = new StudioChoice(StudioChoice::Kind::tile, ExportFormats::label(orientation),
            QString(), ExportFormats::icon(orientation));
        choice->setObjectName(QStringLiteral("orientation_") + ExportFormats::label(orientation));
        connect(choice, &QAbstractButton::clicked, this,
            [this, orientation] { setOrientation(orientation); });
        orientationRow->addWidget(choice, 1);
        m_orientationButtons.append(choice);
    }
    layout->addWidget(orientations);

    layout->addSpacing(4);
    layout->addWidget(sectionTitle(QStringLiteral("CONTENT INCLUDED")));
    auto *layouts = new QWidget;
    auto *layoutColumn = new QVBoxLayout(layouts);
    layoutColumn->setContentsMargins(0, 0, 0, 0);
    layoutColumn->setSpacing(5);
    for (const ExportLayoutMode mode : ExportFormats::layouts()) {
        auto *choice = new StudioChoice(StudioChoice::Kind::iconRow, ExportFormats::label(mode),
            QString(), ExportFormats::icon(mode));
        choice->setObjectName(QStringLiteral("layout_") + ExportFormats::label(mode));
        connect(choice, &QAbstractButton::clicked, this, [this, mode] { setLayoutMode(mode); });
        layoutColumn->addWidget(choice);
        m_layoutButtons.append(choice);
    }
    layout->addWidget(layouts);

    layout->addSpacing(4);
    layout->addWidget(sectionTitle(QStringLiteral("INSPECTOR NAME")));
    // The field starts from the inspector name stored in ReportSettings.
    m_inspector = new QLineEdit(ReportSettings::inspector());
    m_inspector->setObjectName(QStringLiteral("inspectorField"));
    m_inspector->setPlaceholderText(QStringLiteral("Inspector Name"));
    m_inspector->setAccessibleName(QStringLiteral("Inspector name"));
    m_inspector->setMinimumHeight(36);
    // Each keystroke invalidates the preview at once, bumping the revision and showing progress,
    // and restarts the debounce, so a burst of typing yields one regeneration.
    connect(m_inspector, &QLineEdit::textChanged, this, [this] {
        invalidate();
        m_debounce.start();
    });
    layout->addWidget(m_inspector);
    layout->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

QWidget *PdfExportDialog::buildPreview()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("studioPreview"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 0, 20, 12);
    m_previewScroll = new QScrollArea;
    m_previewScroll->setObjectName(QStringLiteral("previewScroll"));
    m_previewScroll->setAccessibleName(QStringLiteral("Preview of the report pages"));
    m_previewScroll->setWidgetResizable(true);
    m_previewScroll->setFrameShape(QFrame::NoFrame);
    m_previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Backdrop colour of the preview area, chosen by theme darkness; the pages sit on it as white
    // labels.
    const QColor desk = theme.isDark ? QColor(0xFF3A4150) : QColor(0xFFE2E8F0);
    m_previewScroll->setStyleSheet(
        QStringLiteral("QScrollArea#previewScroll { background: %1; border-radius: 10px; }"
                       "QWidget#previewPages { background: %1; }")
            .arg(cssColor(desk)));
    m_previewPages = new QWidget;
    m_previewPages->setObjectName(QStringLiteral("previewPages"));
    m_previewLayout = new QVBoxLayout(m_previewPages);
    m_previewLayout->setContentsMargins(20, 20, 20, 20);
    m_previewLayout->setSpacing(16);
    m_previewLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_previewScroll->setWidget(m_previewPages);
    layout->addWidget(m_previewScroll);

    // A child of the viewport rather than of the pages widget, so it stays over the visible area
    // and survives showPreview clearing the pages.
    m_previewMessage = new QLabel(m_previewScroll->viewport());
    m_previewMessage->setObjectName(QStringLiteral("previewMessage"));
    m_previewMessage->setAlignment(Qt::AlignCenter);
    m_previewMessage->setWordWrap(true);
    m_previewMessage->setFont(AppFonts::inter(13, QFont::DemiBold));
    m_previewMessage->hide();

    // A floating child of the scroll area, positioned by resizeEvent; shown from the start because
    // no preview exists until the context loads.
    m_progress = new QWidget(m_previewScroll);
    m_progress->setObjectName(QStringLiteral("previewProgress"));
    m_progress->setAttribute(Qt::WA_StyledBackground);
    m_progress->setStyleSheet(
        QStringLiteral("QWidget#previewProgress { background: %1; border-radius: 18px; }")
            .arg(cssColor(theme.isDark ? QColor(0xE0101826) : QColor(0xF0FFFFFF))));
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(14, 8, 16, 8);
    progressRow->setSpacing(10);
    auto *ring = new ProgressRing(20);
    ring->setColor(QColor::fromRgba(chosenColor));
    progressRow->addWidget(ring);
    auto *progressText = new QLabel(QStringLiteral("Generating preview..."));
    progressText->setFont(AppFonts::inter(12, QFont::DemiBold));
    progressText->setStyleSheet(QStringLiteral("background: transparent;"));
    progressRow->addWidget(progressText);
    m_progress->adjustSize();
    m_progress->show();
    return frame;
}

QWidget *PdfExportDialog::buildBottomBar()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("studioBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#studioBottomBar { border-top: 1px solid %1; }")
                           .arg(cssColor(theme.border)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(22, 12, 20, 14);
    row->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("studioSummary"));
    m_summary->setFont(AppFonts::inter(12, QFont::DemiBold));
    texts->addWidget(m_summary);
    m_findingsRow = new QHBoxLayout;
    m_findingsRow->setSpacing(6);
    texts->addLayout(m_findingsRow);
    row->addLayout(texts, 1);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("outlined", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);

    m_printButton
        = new QPushButton(MaterialIcon::icon(QStringLiteral("print"), theme.outlinedButtonText, 18),
            QStringLiteral("Print / Plotter"));
    m_printButton->setObjectName(QStringLiteral("printButton"));
    m_printButton->setProperty("outlined", true);
    connect(m_printButton, &QPushButton::clicked, this,
        [this] { QCoro::connect(handlePrint(), this, [] {}); });
    row->addWidget(m_printButton);

    m_saveButton = new QPushButton;
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setAccessibleName(QStringLiteral("Save PDF Report"));
    m_saveButton->setMinimumWidth(176);
    // The disabled state uses a darker accent, so the button stays readable while busy or when no
    // pages exist.
    m_saveButton->setStyleSheet(QStringLiteral(
        "QPushButton#saveButton { background: %1; color: white; border: none; border-radius: 8px;"
        " padding: 8px 16px; } QPushButton#saveButton:disabled { background: %2; }")
                                    .arg(cssColor(QColor::fromRgba(chosenColor)),
                                        cssColor(QColor::fromRgba(chosenColor).darker(140))));
    // The save button holds its own layout with a ring and a label, so setBusy can show the
    // spinner beside the text; the label lets mouse events through to the button.
    auto *saveRow = new QHBoxLayout(m_saveButton);
    saveRow->setContentsMargins(14, 0, 14, 0);
    saveRow->setSpacing(8);
    saveRow->addStretch(1);
    m_saveRing = new ProgressRing(16);
    m_saveRing->setColor(Qt::white);
    m_saveRing->hide();
    saveRow->addWidget(m_saveRing);
    m_saveLabel = new QLabel(QStringLiteral("Save PDF Report"));
    m_saveLabel->setObjectName(QStringLiteral("saveLabel"));
    m_saveLabel->setFont(AppFonts::inter(13, QFont::DemiBold));
    m_saveLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_saveLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    saveRow->addWidget(m_saveLabel);
    saveRow->addStretch(1);
    m_saveButton->setMinimumHeight(38);
    connect(m_saveButton, &QPushButton::clicked, this,
        [this] { QCoro::connect(handleSave(), this, [] {}); });
    row->addWidget(m_saveButton);
    return bar;
}

// Trimmed field text, or "Inspector" when the text is empty or before buildChoices has created the
// field.
QString PdfExportDialog::inspectorName() const
{
    const QString name = m_inspector ? m_inspector->text().trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Inspector") : name;
}

// True while the generator runs, while a debounce is pending, or while the context is still
// loading; currentPdf then refuses the cached PDF.
bool PdfExportDialog::isGenerating() const
{
    return m_generator->isBusy() || m_debounce.isActive() || !m_context;
}

// For 12 balloons in portrait this reads "Total Balloons: 12  •  Page Format: " followed by the
// size label and " (Portrait)"; any non-portrait orientation reads Landscape.
QString PdfExportDialog::bottomBarText() const
{
    return QStringLiteral("Total Balloons: ") + QString::number(m_inputs.balloons.size())
        + QStringLiteral("  •  Page Format: ") + ExportFormats::label(m_size) + QStringLiteral(" (")
        + (m_orientation == ExportOrientation::portrait ? QStringLiteral("Portrait")
                                                        : QStringLiteral("Landscape"))
        + u')';
}

// Turns the chosen layout into writer options: the drawing picture, the canvas's own balloon
// painter, whether drawing and table pages are included, orientation and page format. Shared by
// the preview request and by currentPdf.
PdfReportWriter::Options PdfExportDialog::writerOptions() const
{
    PdfReportWriter::Options options;
    options.picture = m_inputs.picture;
    options.paintBalloons = DrawingCapture::paintBalloons;
    options.includeDrawing = ExportFormats::includesDrawing(m_layout);
    options.includeTable = ExportFormats::includesTable(m_layout);
    options.landscape = ExportFormats::isLandscape(m_orientation);
    options.format = ReportPageFormat::of(m_size);
    return options;
}

// Each setter stores the choice, rechecks the buttons and bottom bar, invalidates, and regenerates
// on the next loop pass without the typing delay.
void PdfExportDialog::setPageSize(ExportPageSize size)
{
    m_size = size;
    refreshChoices();
    invalidate();
    m_debounce.start(0);
}

void PdfExportDialog::setOrientation(ExportOrientation orientation)
{
    m_orientation = orientation;
    refreshChoices();
    invalidate();
    m_debounce.start(0);
}

void PdfExportDialog::setLayoutMode(ExportLayoutMode layout)
{
    m_layout = layout;
    refreshChoices();
    invalidate();
    m_debounce.start(0);
}

// Rechecks each group by index against the ExportFormats lists, then refreshes the bottom bar,
// whose summary shows size and orientation.
void PdfExportDialog::refreshChoices()
{
    const auto &sizes = ExportFormats::pageSizes();
    for (qsizetype i = 0; i < m_sizeButtons.size(); ++i)
        m_sizeButtons.at(i)->setChecked(sizes.at(std::size_t(i)) == m_size);
    const auto &orientations = ExportFormats::orientations();
    for (qsizetype i = 0; i < m_orientationButtons.size(); ++i)
        m_orientationButtons.at(i)->setChecked(orientations.at(std::size_t(i)) == m_orientation);
    const auto &layouts = ExportFormats::layouts();
    for (qsizetype i = 0; i < m_layoutButtons.size(); ++i)
        m_layoutButtons.at(i)->setChecked(layouts.at(std::size_t(i)) == m_layout);
    refreshBottomBar();
}

void PdfExportDialog::refreshBottomBar()
{
    m_summary->setText(bottomBarText());
    // Deletes the old chips and the trailing stretch; takeAt returns null once the row is empty,
    // which ends the loop, and the stretch's null widget is a no-op delete.
    while (QLayoutItem *item = m_findingsRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Builds a flat, unfocusable pill in the given colour over the same colour at 14 % alpha,
    // lighter on hover, and appends it to the findings row.
    const auto chip = [this](const QString &icon, const QString &text, QRgb color) {
        auto *button = new QPushButton(MaterialIcon::icon(icon, QColor::fromRgba(color), 16), text);
        button->setFont(AppFonts::inter(11.5, QFont::DemiBold));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        QColor tint = QColor::fromRgba(color);
        tint.setAlphaF(0.14f);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                           " border-radius: 11px; padding: 3px 10px; }"
                           "QPushButton:hover { background: %3; }")
                .arg(cssColor(QColor::fromRgba(color)), cssColor(tint),
                    cssColor(tint.lighter(130))));
        m_findingsRow->addWidget(button);
        return button;
    };
    // The passed chip appears only with no findings; it has no action, hence the arrow cursor.
    if (m_findings.isEmpty()) {
        auto *ok = chip(
            QStringLiteral("check_circle"), QStringLiteral("Pre-export check passed"), okColor);
        ok->setObjectName(QStringLiteral("checkPassed"));
        ok->setCursor(Qt::ArrowCursor);
    }
    for (const PreExportFinding &finding : std::as_const(m_findings)) {
        auto *button = chip(QStringLiteral("warning"), finding.text(), warningColor);
        button->setObjectName(QStringLiteral("finding_%1").arg(int(finding.kind)));
        button->setToolTip(QStringLiteral("Show the first one on the drawing"));
        button->setAccessibleName(finding.text());
        button->setCursor(Qt::PointingHandCursor);
        if (finding.firstBalloonId.isEmpty()) {
            // A project field: nothing on the drawing to show.
            button->setToolTip(QString());
            button->setCursor(Qt::ArrowCursor);
            continue;
        }
        // Clicking a finding asks the owner to show its first balloon and rejects the dialog, so
        // the drawing is visible behind it.
        connect(button, &QPushButton::clicked, this, [this, id = finding.firstBalloonId] {
            Q_EMIT locateRequested(id);
            reject();
        });
    }
    m_findingsRow->addStretch(1);
}

// Recomputes only the missingGlyph findings, which depend on the context and inspector name: other
// findings are kept and the old glyph findings are replaced by glyphCheck's result.
void PdfExportDialog::refreshGlyphFindings()
{
    if (!m_context)
        return;
    ReportContext context = *m_context;
    context.inspector = inspectorName();
    QList<PreExportFinding> findings;
    for (const PreExportFinding &finding : std::as_const(m_findings)) {
        if (finding.kind != PreExportFinding::Kind::missingGlyph)
            findings.append(finding);
    }
    findings += glyphCheck(m_inputs.balloons, context);
    // Lists compare by their texts joined with newlines, so the same texts in the same order count
    // as equal and the chips are not rebuilt on every keystroke.
    const auto key = [](const QList<PreExportFinding> &list) {
        QString text;
        for (const PreExportFinding &f : list)
            text += f.text() + u'\n';
        return text;
    };
    if (key(findings) != key(m_findings)) {
        m_findings = findings;
        refreshBottomBar();
    }
}

// A new revision makes showPreview drop any result still in flight and makes currentPdf stop
// reusing the shown PDF.
void PdfExportDialog::invalidate()
{
    ++m_revision;
    m_progress->show();
    m_progress->raise();
}

// Example: a 744 px viewport gives 700, or 1400 device pixels at ratio 2; a 200 px viewport gives
// max(200, 156) = 200.
int PdfExportDialog::previewPageWidth() const
{
    // The page, the column's margins and the label's border within the viewport.
    const int width = std::max(200, m_previewScroll->viewport()->width() - 44);
    // In device pixels, so the rendered pages are sharp; showPreview sets the same ratio back on
    // each pixmap.
    return int(width * devicePixelRatioF());
}

// Skipped until the context arrives, after which loadContext starts the timer again. Glyph
// findings are refreshed first because the inspector name may have changed.
void PdfExportDialog::regenerate()
{
    if (!m_context)
        return;
    refreshGlyphFindings();
    ReportContext context = *m_context;
    context.inspector = inspectorName();
    // The revision travels with the request, so its result can be matched against m_revision.
    m_generator->request(
        m_revision, m_inputs.balloons, context, writerOptions(), previewPageWidth());
}

void PdfExportDialog::showPreview(const PdfPreviewGenerator::Result &result)
{
    // A stale result: the settings changed after it was requested, and a newer request is pending
    // or will be.
    if (result.revision != m_revision)
        return;
    m_shownRevision = result.revision;
    // A failed generation leaves no PDF to reuse, so save and print then generate anew.
    m_shownPdf = result.error.isEmpty() ? result.pdf : QByteArray();
    m_pages = result.pages;
    while (QLayoutItem *item = m_previewLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qreal dpr = devicePixelRatioF();
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        auto *page = new QLabel;
        page->setObjectName(QStringLiteral("previewPage%1").arg(i + 1));
        QPixmap pixmap = QPixmap::fromImage(m_pages.at(i));
        pixmap.setDevicePixelRatio(dpr);
        page->setPixmap(pixmap);
        // Fixed at the logical size: a 1400 px wide image at ratio 2 shows 700 px wide, matching
        // previewPageWidth.
        page->setFixedSize(pixmap.deviceIndependentSize().toSize());
        page->setStyleSheet(QStringLiteral("background: white; border: 1px solid rgba(0,0,0,60);"));
        m_previewLayout->addWidget(page, 0, Qt::AlignHCenter);
    }
    QString message;
    // An error message takes precedence; with no error and no pages, the empty case explains the
    // missing picture.
    if (!result.error.isEmpty())
        message = QStringLiteral("The preview could not be generated: ") + result.error;
    else if (m_pages.isEmpty())
        message = QStringLiteral("Nothing to show: the drawing picture is not available. "
                                 "Include the table, or close the studio and try again.");
    m_previewMessage->setText(message);
    m_previewMessage->setVisible(!message.isEmpty());
    // Covers the viewport less 40 px on each side; resizeEvent repeats this.
    m_previewMessage->setGeometry(m_previewScroll->viewport()->rect().adjusted(40, 40, -40, -40));
    m_printButton->setEnabled(!m_pages.isEmpty());
    // Save stays disabled during an export even when a new preview arrives.
    m_saveButton->setEnabled(!m_busy && !m_pages.isEmpty());
    // The progress pill hides only here, on a current result; invalidate and the started signal
    // show it again.
    m_progress->hide();
    Q_EMIT previewReady();
}

// Switches the save button between its exporting state (ring shown, "Exporting..." label,
// disabled) and its idle state; together with the m_busy check in handleSave, it blocks a second
// save.
void PdfExportDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_saveRing->setVisible(busy);
    m_saveLabel->setText(busy ? QStringLiteral("Exporting...") : QStringLiteral("Save PDF Report"));
    m_saveButton->setEnabled(!busy);
}

// self guards against the dialog being deleted, through WA_DeleteOnClose, while the context loads;
// its members are then left untouched.
QCoro::Task<> PdfExportDialog::loadContext()
{
    QPointer<PdfExportDialog> self(this);
    // Tasks are awaited by name: the compiler destroys temporaries of a co_await expression
    // twice.
    QCoro::Task<ReportContext> task = ExportService::instance().reportContext(
        m_inputs.drawing, m_inputs.project, m_inputs.coverage);
    const ReportContext context = co_await task;
    if (!self)
        co_return;
    // Stores the context, folds the glyph findings in and triggers the first preview.
    m_context = context;
    refreshGlyphFindings();
    m_debounce.start(0);
}

// Reuses the shown PDF only when it belongs to the current revision, is non-empty and nothing is
// pending; otherwise generates through ExportService with the same options and inspector name,
// apart from the preview generator.
QCoro::Task<QByteArray> PdfExportDialog::currentPdf()
{
    if (m_shownRevision == m_revision && !m_shownPdf.isEmpty() && !isGenerating())
        co_return m_shownPdf;
    const PdfReportWriter::Options options = writerOptions();
    QCoro::Task<QByteArray> task = ExportService::instance().generatePdfReport(m_inputs.balloons,
        m_inputs.drawing, options.picture, options.includeDrawing, options.includeTable,
        inspectorName(), options.landscape, options.format, m_inputs.project, m_inputs.coverage);
    const QByteArray pdf = co_await task;
    co_return pdf;
}

QCoro::Task<> PdfExportDialog::handleSave()
{
    if (m_busy)
        co_return;
    QPointer<PdfExportDialog> self(this);
    QPointer<QWidget> host(parentWidget());
    // The file's place is asked first: a cancelled dialog costs no generation and writes
    // nothing.
    const std::optional<QString> chosen
        = ReportSaver::choosePath(this, m_inputs.project, ReportKind::pdf);
    if (!chosen || !self)
        co_return;
    // Busy from before generation, so a second click during generation or writing is ignored.
    setBusy(true);
    try {
        QCoro::Task<QByteArray> generate = currentPdf();
        const QByteArray pdf = co_await generate;
        QCoro::Task<QString> save = ExportService::instance().saveAs(pdf, *chosen);
        const QString path = co_await save;
        // Runs only while the dialog lives. close() with WA_DeleteOnClose defers the deletion, so
        // the announcement and opening of the file still run after it.
        if (self) {
            Q_EMIT saved(path);
            close();
            // Announced on the parent window, since the studio has just closed.
            ReportSaver::announce(host ? host.data() : nullptr,
                QStringLiteral("PDF Export Completed"), QFileInfo(path).fileName(), path);
            ExportService::instance().openPdf(path);
        }
    } catch (const std::exception &e) {
        // Shown on the studio, which stays open: behind it the message would go unseen.
        if (self)
            AppToast::error(this, QStringLiteral("Failed to Save PDF"), errorText(e));
    }
    // Restores the button after success or failure, as long as the dialog still exists.
    if (self)
        setBusy(false);
}

// No busy guard: each click reuses or generates a PDF and passes it to m_printHandler. Errors go
// to a toast on the parent window, which also works if the studio closed meanwhile.
QCoro::Task<> PdfExportDialog::handlePrint()
{
    QPointer<PdfExportDialog> self(this);
    QPointer<QWidget> host(parentWidget());
    try {
        QCoro::Task<QByteArray> generate = currentPdf();
        const QByteArray pdf = co_await generate;
        if (self && m_printHandler)
            m_printHandler(this, pdf);
    } catch (const std::exception &e) {
        AppToast::error(
            host ? host.data() : nullptr, QStringLiteral("Operation Failed"), errorText(e));
    }
}

void PdfExportDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in the inspector field must not press a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Other keys, Escape included, keep QDialog's handling.
    QDialog::keyPressEvent(event);
}

// Guarded because the progress and message widgets are null until buildPreview runs.
void PdfExportDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_progress && m_previewScroll) {
        m_progress->adjustSize();
        // Centred 16 px below the preview's top: with an 800 px wide scroll area and a 200 px
        // pill, x = 300.
        m_progress->move((m_previewScroll->width() - m_progress->width()) / 2, 16);
    }
    if (m_previewMessage)
        m_previewMessage->setGeometry(
            m_previewScroll->viewport()->rect().adjusted(40, 40, -40, -40));
}

} // namespace markora
