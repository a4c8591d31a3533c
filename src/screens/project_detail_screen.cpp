/*
 * Shows one project's drawings under a title bar with the name, part number and revision, a status
 * banner, and a body that switches between an empty state and a drawing grid. A floating demo
 * button is placed by hand in resizeEvent. Data comes from the providers: the project's drawings
 * provider and the projects provider both trigger refresh. The first load waits until after the
 * first frame. The import, delete, status, first-article and thumbnail-page actions write back
 * through the same providers. Without providers the screen shows only the project it was built
 * with, and most actions do nothing.
 */
#include "screens/project_detail_screen.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/preferences.h"
#include "main/navigator.h"
#include "models/project_status_style.h"
#include "providers/drawings_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "screens/drawing_viewer_screen.h"
#include "services/drawings/drawing_importer.h"
#include "services/thumbnails/thumbnail_choices.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/failure_guard.h"
#include "widgets/grid_background.h"
#include "widgets/material_icon.h"
#include "widgets/message_dialog.h"
#include "widgets/progress_ring.h"
#include "widgets/project_detail/drawing_grid_view.h"
#include "widgets/project_detail/first_article_sheet.h"
#include "widgets/project_detail/project_banner.h"
#include "widgets/project_detail/system_drawing_file_dialog.h"
#include "widgets/project_detail/thumbnail_manager_sheet.h"
#include "widgets/project_detail/thumbnail_page_picker.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace markora {

namespace {

const QColor kDemoButton = QColor::fromRgba(0xFF06B6D4);
const QColor kDanger = QColor::fromRgba(0xFFEF4444);

// Keeps list order; an empty list gives an empty id list.
QStringList idsOf(const QList<Drawing> &drawings)
{
    QStringList ids;
    ids.reserve(drawings.size());
    for (const Drawing &drawing : drawings)
        ids.append(drawing.id);
    return ids;
}

} // namespace

// m_choices is parented to the screen, so it goes with it. m_fileDialog starts as the system
// dialog until setFileDialog replaces it.
ProjectDetailScreen::ProjectDetailScreen(AppContext context, Project project, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_project(std::move(project))
    , m_fileDialog(std::make_unique<SystemDrawingFileDialog>(this))
    , m_documentsFolder(DrawingImporter::defaultDocumentsFolder())
    , m_choices(new ThumbnailChoices(Preferences::instance(), m_project.id, this))
{
    setObjectName(QStringLiteral("projectDetailScreen"));
    // The project becomes the selected one as soon as the screen exists, so a viewer opened from
    // here reads this project.
    if (m_context.providers)
        m_context.providers->selectedProjectProvider().setState(m_project);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTitleBar();
    layout->addWidget(m_titleBar);
    m_banner = new ProjectBanner;
    connect(m_banner, &ProjectBanner::statusRequested, this, &ProjectDetailScreen::changeStatus);
    layout->addWidget(m_banner);

    // The empty state and the grid share the stack; refresh picks which one is current.
    m_body = new QStackedWidget;
    m_body->setAttribute(Qt::WA_TranslucentBackground);
    m_emptyState = buildEmptyState();
    m_body->addWidget(m_emptyState);
    m_grid = new DrawingGridView(m_choices);
    connect(m_grid, &DrawingGridView::openRequested, this, &ProjectDetailScreen::openDrawing);
    connect(m_grid, &DrawingGridView::deleteRequested, this, &ProjectDetailScreen::confirmDelete);
    connect(m_grid, &DrawingGridView::pageChipRequested, this, &ProjectDetailScreen::choosePage);
    m_body->addWidget(m_grid);
    layout->addWidget(new GridBackground(m_body, std::nullopt), 1);

    // Parented to the screen but kept out of the layout, so it floats over the body where
    // resizeEvent places it.
    m_demoButton = new QPushButton(MaterialIcon::icon(QStringLiteral("science"), Qt::white, 20),
        QStringLiteral("Open Demo Drawing"), this);
    m_demoButton->setObjectName(QStringLiteral("openDemoDrawingButton"));
    m_demoButton->setMinimumHeight(46);
    m_demoButton->setCursor(Qt::PointingHandCursor);
    connect(m_demoButton, &QPushButton::clicked, this, &ProjectDetailScreen::openDemoDrawing);

    if (m_context.providers) {
        // A drawings change alters the list, and a projects change can alter the name, part
        // number, revision or status; refresh redraws both.
        connect(&m_context.providers->drawingsProvider(m_project.id), &DrawingsNotifier::changed,
            this, &ProjectDetailScreen::refresh);
        connect(&m_context.providers->projectsProvider(), &ProjectsNotifier::changed, this,
            &ProjectDetailScreen::refresh);
        // The stored choices of the drawings known now, so the first frame already asks for
        // the right pages; they are read again once the list has been reloaded.
        m_choices->load(idsOf(drawings()));
    }
    connect(
        &ActiveTheme::instance(), &ActiveTheme::changed, this, &ProjectDetailScreen::applyTheme);
    applyTheme();
    // Runs last, once every label it fills exists.
    refresh();
}

ProjectDetailScreen::~ProjectDetailScreen() = default;

void ProjectDetailScreen::buildTitleBar()
{
    m_titleBar = new TitleBar(QStringLiteral("folder_open"), m_project.name);
    m_titleBar->setBackVisible(true);
    connect(m_titleBar, &TitleBar::backRequested, this, [this] {
        // Without a navigator the back button does nothing.
        if (m_context.navigator)
            m_context.navigator->pop();
    });
    // Name over part number and revision: the bar's own one-line title makes way for it.
    if (auto *plainTitle = m_titleBar->findChild<QLabel *>(QStringLiteral("titleText")))
        plainTitle->hide();
    auto *titles = new QWidget;
    auto *column = new QVBoxLayout(titles);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleName = new QLabel;
    m_titleName->setObjectName(QStringLiteral("projectName"));
    // Plain text, so a project name containing markup is shown literally.
    m_titleName->setTextFormat(Qt::PlainText);
    m_titleName->setFont(AppFonts::inter(16, QFont::DemiBold));
    column->addWidget(m_titleName);
    m_titleDetails = new QLabel;
    m_titleDetails->setObjectName(QStringLiteral("projectDetails"));
    m_titleDetails->setTextFormat(Qt::PlainText);
    m_titleDetails->setFont(AppFonts::inter(11.5, QFont::Medium));
    column->addWidget(m_titleDetails);
    m_titleBar->addTitleWidget(titles);

    m_setThumbnails
        = new IconButton(QStringLiteral("photo_library"), QStringLiteral("Set Thumbnails"));
    m_setThumbnails->setObjectName(QStringLiteral("setThumbnailsButton"));
    connect(
        m_setThumbnails, &QToolButton::clicked, this, &ProjectDetailScreen::openThumbnailManager);
    m_titleBar->addAction(m_setThumbnails);
    m_firstArticle = new IconButton(QStringLiteral("fact_check"), QStringLiteral("First Article"));
    m_firstArticle->setObjectName(QStringLiteral("firstArticleButton"));
    connect(m_firstArticle, &QToolButton::clicked, this, &ProjectDetailScreen::openFirstArticle);
    m_titleBar->addAction(m_firstArticle);

    // The ring and the import button share one slot in the bar; setImporting shows exactly one of
    // them.
    m_importRing = new ProgressRing(20);
    m_importRing->setObjectName(QStringLiteral("importProgress"));
    m_importRing->setVisible(false);
    m_titleBar->addAction(m_importRing);
    m_importButton = new QPushButton(QStringLiteral("Import Drawing"));
    m_importButton->setObjectName(QStringLiteral("importDrawingButton"));
    m_importButton->setCursor(Qt::PointingHandCursor);
    connect(m_importButton, &QPushButton::clicked, this, &ProjectDetailScreen::importDrawing);
    m_titleBar->addAction(m_importButton);
}

// applyTheme looks up emptyTile and emptyText by these object names, so the names must stay in
// step with it. The two buttons reach the same slots as the bar's import button and the floating
// demo button.
QWidget *ProjectDetailScreen::buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(10);
    auto *tile = new QLabel;
    tile->setObjectName(QStringLiteral("emptyTile"));
    tile->setFixedSize(76, 76);
    tile->setAlignment(Qt::AlignCenter);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto *title = new QLabel(QStringLiteral("No drawings imported yet"));
    title->setFont(AppFonts::inter(20, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Import a PDF or image to start ballooning"));
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(AppFonts::inter(13.5));
    column->addWidget(text);
    column->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *import = new QPushButton(QStringLiteral("Import Drawing"));
    import->setObjectName(QStringLiteral("emptyImportButton"));
    import->setCursor(Qt::PointingHandCursor);
    connect(import, &QPushButton::clicked, this, &ProjectDetailScreen::importDrawing);
    auto *demo = new QPushButton(QStringLiteral("Open Demo"));
    demo->setObjectName(QStringLiteral("emptyOpenDemoButton"));
    demo->setProperty("outlined", true);
    demo->setCursor(Qt::PointingHandCursor);
    connect(demo, &QPushButton::clicked, this, &ProjectDetailScreen::openDemoDrawing);
    buttons->addStretch(1);
    buttons->addWidget(import);
    buttons->addWidget(demo);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return empty;
}

// Both titles are coloured from titleBarText, the details line at 70% opacity; the empty-state
// text uses the body text colour at 65%.
void ProjectDetailScreen::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const qreal dpr = devicePixelRatioF();
    m_titleName->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.titleBarText)));
    QColor details = theme.titleBarText;
    details.setAlphaF(0.7f);
    m_titleDetails->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(details)));
    m_importButton->setIcon(MaterialIcon::icon(QStringLiteral("upload_file"), theme.onPrimary, 18));
    m_importRing->setColor(theme.titleBarText);

    auto *tile = m_emptyState->findChild<QLabel *>(QStringLiteral("emptyTile"));
    QColor tint = theme.primary;
    tint.setAlphaF(0.14f);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(cssColor(tint)));
    tile->setPixmap(MaterialIcon::pixmap(QStringLiteral("description"), 40, theme.primary, dpr));
    QColor muted = theme.text;
    muted.setAlphaF(0.65f);
    m_emptyState->findChild<QLabel *>(QStringLiteral("emptyText"))
        ->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    m_demoButton->setStyleSheet(AppFonts::scaledStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white;"
                       " border-radius: 23px; padding: 0 22px; font-size: 14px; }"
                       "QPushButton:hover { background: %2; }")
            .arg(cssColor(kDemoButton), cssColor(kDemoButton.darker(110)))));
}

// Prefers the providers' current copy of the project with the same id, so edits made after
// construction (status, first-article facts, name) show up. It falls back to the copy given at
// construction when there are no providers or the project is no longer listed.
Project ProjectDetailScreen::shownProject() const
{
    if (m_context.providers) {
        for (const Project &project : m_context.providers->projectsProvider().state()) {
            if (project.id == m_project.id)
                return project;
        }
    }
    return m_project;
}

// Empty without providers, which makes the screen show its empty state.
QList<Drawing> ProjectDetailScreen::drawings() const
{
    return m_context.providers ? m_context.providers->drawingsProvider(m_project.id).state()
                               : QList<Drawing>();
}

// The "demo_" prefix plus the project id gives each project its own demo id. The drawing has no
// file path and is never added to the provider; it only exists for the viewer it is opened in.
// importedAt is taken anew on every call.
Drawing ProjectDetailScreen::demoDrawing() const
{
    return Drawing {
        .id = QStringLiteral("demo_") + m_project.id,
        .projectId = m_project.id,
        .name = QStringLiteral("Demo — Bracket Assembly"),
        .filePath = {},
        .type = DrawingType::png,
        .pageCount = 1,
        .importedAt = Clock::now(),
        .revisions = {},
    };
}

void ProjectDetailScreen::setFileDialog(std::unique_ptr<DrawingFileDialog> dialog)
{
    // A null dialog is ignored, so importDrawing always has one to ask.
    if (dialog)
        m_fileDialog = std::move(dialog);
}

void ProjectDetailScreen::refresh()
{
    const Project shown = shownProject();
    m_titleName->setText(shown.name);
    // Two spaces separate the part number from the revision, for example "P/N: 42-A  Rev: C".
    m_titleDetails->setText(
        QStringLiteral("P/N: ") + shown.partNumber + QStringLiteral("  Rev: ") + shown.revision);
    m_banner->setProject(shown);
    const QList<Drawing> list = drawings();
    // The Set Thumbnails action only shows while the project has drawings.
    m_setThumbnails->setVisible(!list.isEmpty());
    // The cast gives both branches of the conditional the same QWidget pointer type.
    m_body->setCurrentWidget(list.isEmpty() ? m_emptyState : static_cast<QWidget *>(m_grid));
    // The grid is handed the list even when it is empty.
    m_grid->setDrawings(list);
}

void ProjectDetailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown limits this to the first show; later shows after returning from a viewer do not
    // reload.
    if (!m_shown) {
        m_shown = true;
        // After the first frame, so the screen appears before any store work.
        QTimer::singleShot(0, this, &ProjectDetailScreen::afterFirstFrame);
    }
}

// The list load and the reading of stored page choices for the ids it now holds both run inside
// guarded under "Operation Failed". The choices must follow the load, or they would only cover the
// drawings known before it.
void ProjectDetailScreen::afterFirstFrame()
{
    if (!m_context.providers)
        return;
    guarded(this, QStringLiteral("Operation Failed"), [this] {
        m_context.providers->drawingsProvider(m_project.id).load();
        m_choices->load(idsOf(drawings()));
    });
}

void ProjectDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize hint = m_demoButton->sizeHint();
    // The button sits 24 px in from the bottom-right corner at a fixed 46 px height. On a 1200×800
    // screen with a 220 px wide hint it lands at x = 1200 − 220 − 24 = 956 and y = 800 − 46 − 24 =
    // 730. raise keeps it above the body it overlaps.
    m_demoButton->setGeometry(width() - hint.width() - 24, height() - 46 - 24, hint.width(), 46);
    m_demoButton->raise();
}

void ProjectDetailScreen::setImporting(bool importing)
{
    m_importing = importing;
    m_importButton->setVisible(!importing);
    m_importRing->setVisible(importing);
}

// The file dialog can block while events still run, so the screen may be gone when it returns;
// self is checked before anything touches members.
void ProjectDetailScreen::importDrawing()
{
    if (!m_context.providers || !m_fileDialog)
        return;
    setImporting(true);
    QPointer<ProjectDetailScreen> self(this);
    // Whatever happens below, the progress ring goes and the import action comes back.
    const auto clear = qScopeGuard([self] {
        if (self)
            self->setImporting(false);
    });
    const QString picked = m_fileDialog->openDrawingFile();
    if (!self || picked.isEmpty())
        return;
    guarded(this, QStringLiteral("Import Failed"), [&] {
        // The importer works from m_documentsFolder, which was fixed at construction, and the new
        // drawing is handed to this project's drawings provider.
        const Drawing drawing = DrawingImporter(m_documentsFolder).importFile(picked, m_project.id);
        m_context.providers->drawingsProvider(m_project.id).addDrawing(drawing);
        AppToast::golden(this, QStringLiteral("Drawing Imported"), drawing.name);
    });
}

void ProjectDetailScreen::openDrawing(const Drawing &drawing)
{
    // The viewer is only created when there is a navigator to push it onto.
    if (m_context.navigator)
        m_context.navigator->push(new DrawingViewerScreen(m_context, drawing, m_project.id));
}

void ProjectDetailScreen::openDemoDrawing()
{
    openDrawing(demoDrawing());
}

void ProjectDetailScreen::confirmDelete(const Drawing &drawing)
{
    QPointer<ProjectDetailScreen> self(this);
    // The confirmation is modal; self is checked afterwards because the screen may have been
    // deleted while it was open.
    const bool yes = MessageDialog::confirm(this,
        {.title = QStringLiteral("Delete Drawing"),
            .icon = QStringLiteral("delete_outline"),
            .iconColor = kDanger,
            .text = QStringLiteral("Delete \"") + drawing.name
                + QStringLiteral("\"? All balloons will be lost."),
            .cancelText = QStringLiteral("Cancel"),
            .confirmText = QStringLiteral("Delete"),
            .confirmColor = kDanger});
    if (!yes || !self || !m_context.providers)
        return;
    // Only the record goes: the copied file, the balloons and the thumbnail choices stay, so a
    // restored backup or a re-import under the same id finds them again.
    guarded(this, QStringLiteral("Operation Failed"),
        [&] { m_context.providers->drawingsProvider(m_project.id).deleteDrawing(drawing.id); });
}

void ProjectDetailScreen::changeStatus(ProjectStatus status)
{
    if (!m_context.providers)
        return;
    guarded(this, QStringLiteral("Operation Failed"), [&] {
        // Built from shownProject rather than m_project, so fields changed since construction
        // survive and only the status is replaced.
        m_context.providers->projectsProvider().updateProject(
            shownProject().copyWith({.status = status}));
        AppToast::golden(this, QStringLiteral("Status Updated"),
            QStringLiteral("Project marked as ") + ProjectStatusStyle::of(status).label);
    });
}

FirstArticleSheet *ProjectDetailScreen::firstArticleSheet() const
{
    return m_firstArticleSheet;
}

void ProjectDetailScreen::openFirstArticle()
{
    // Only one sheet at a time: a second click brings the open one forward.
    if (m_firstArticleSheet) {
        m_firstArticleSheet->raise();
        return;
    }
    m_firstArticleSheet = new FirstArticleSheet(shownProject().firstArticle, this);
    m_firstArticleSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_firstArticleSheet, &QDialog::accepted, this,
        [this, sheet = m_firstArticleSheet] { saveFirstArticle(sheet->facts()); });
    m_firstArticleSheet->open();
}

void ProjectDetailScreen::saveFirstArticle(const FirstArticle &facts)
{
    if (!m_context.providers)
        return;
    guarded(this, QStringLiteral("Operation Failed"), [&] {
        // Starts from the latest project, so only the first-article facts change.
        const Project updated = shownProject().copyWith({.firstArticle = facts});
        m_context.providers->projectsProvider().updateProject(updated);
        // The viewer's exports read the selected project: they print the facts just saved.
        m_context.providers->selectedProjectProvider().setState(updated);
        AppToast::golden(this, QStringLiteral("First Article Saved"),
            QStringLiteral("The AS9102 forms print these facts"));
    });
}

void ProjectDetailScreen::choosePage(const Drawing &drawing)
{
    QPointer<ProjectDetailScreen> self(this);
    const std::optional<int> page = ThumbnailPagePicker::pick(
        this, drawing.filePath, drawing.pageCount, m_grid->shownPage(drawing));
    if (page && self)
        m_choices->setPage(drawing.id, *page);
}

void ProjectDetailScreen::openThumbnailManager()
{
    // Only PDF drawings have pages to choose between. A project whose drawings are all images
    // opens no sheet, even though the button shows.
    QList<Drawing> pdfs;
    for (const Drawing &drawing : drawings()) {
        if (drawing.type == DrawingType::pdf)
            pdfs.append(drawing);
    }
    if (pdfs.isEmpty())
        return;
    ThumbnailManagerSheet::open(*m_choices, pdfs, this);
}

} // namespace markora
