/*
 * Drives the viewer's small controls with real mouse and key events inside a shown window, then
 * checks what they report and how they look. The controls covered are the drawing toolbar and its
 * popovers, the page navigator, the bulk action bar, the minimap and the layer panel. Each test
 * builds one widget and hands it to a Host, which parents it into a 1200 × 900 window and waits
 * until the window is exposed. The test then spies on the widget's signals. The controls report
 * choices by signal and show only the state that is set on them, so most tests click, read the
 * spy, then call the setter and check the look.
 */
#include "common/preferences.h"
#include "controllers/transformation_controller.h"
#include "providers/viewer_notifier.h"
#include "widgets/app_toast.h"
#include "widgets/viewer/bulk_action_bar.h"
#include "widgets/viewer/drawing_toolbar.h"
#include "widgets/viewer/layer_panel.h"
#include "widgets/viewer/layer_switch_row.h"
#include "widgets/viewer/page_navigator.h"
#include "widgets/viewer/palette_swatch.h"
#include "widgets/viewer/pdf_minimap.h"
#include "widgets/viewer/shape_card.h"
#include "widgets/viewer/viewer_icon_button.h"
#include "widgets/viewer/viewer_popover.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

// Registers ToolMode with Qt's meta-type system, so it can be a QTest data column and can be read
// back from a signal spy with value<ToolMode>().
Q_DECLARE_METATYPE(markora::ToolMode)

namespace {

// The three-page fixture drawing, found under the shared directory given at build time. The
// thumbnail test skips when this file is absent.
const QString kThreePagePdf
    = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings/nist/nist_ftc_06_asme1_rd.pdf");

// Finds a descendant by object name, searching recursively. A miss only warns and returns null, so
// the caller's own check fails with the missing name already in the log.
template<typename T> T *child(const QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qWarning("no child named %s", qPrintable(name));
    return found;
}

// Clicks a widget inside the popover's card, wherever the card was placed.
void clickInPopover(ViewerPopover *popover, const QString &name)
{
    auto *target = child<QWidget>(popover, name);
    // QVERIFY returns from this helper only. A missing target skips the click, and the caller's
    // next check is the one that fails.
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

// Replaces the field's text by typing, as a user would, and submits it with Return.
void typeInto(QLineEdit *field, const QString &text)
{
    // The click gives the field focus, so the key events and the final Return reach it.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    field->selectAll();
    // Backspace on the full selection empties the field. For the empty-input rows, Return then
    // submits an empty string.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Asks the current style where it draws the handle, filling the option the way QSlider fills it
// for itself. This lets a press land on the handle whatever the style or slider size.
QPoint sliderHandleCentre(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// A window of the viewer's size with the widget under test at its top-left corner.
struct Host
{
    // Once the widget is reparented, the window owns it. Both are destroyed when the Host goes out
    // of scope at the end of a test.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    // The window is sized first, so the widget, pinned at 0,0 and sized to its own hint, sits
    // inside it. Waiting for exposure means later clicks and grabs see a painted window.
    explicit Host(QWidget *widget, QSize size = {1200, 900})
    {
        window->resize(size);
        widget->setParent(window.get());
        widget->move(0, 0);
        widget->resize(widget->sizeHint());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
};

} // namespace

// Slots run in declaration order. Each *_data slot feeds rows to the test of the same name, and
// that test runs once per row.
class TestViewerControls final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void toolButtonsReportTheirTool_data();
    void toolButtonsReportTheirTool();
    void undoAndRedoGreyedWhileUnavailable();
    void recognitionMenuOnlyWhileRecognitionIsOn();
    void recognitionMenuClosesBeforeReporting_data();
    void recognitionMenuClosesBeforeReporting();
    void pressOutsideClosesMenuWithoutReport();
    void colourPanelMarksAndReportsSwatch();

    void pageNavigator_data();
    void pageNavigator();

    void bulkFieldsClampAndIgnoreNonNumbers_data();
    void bulkFieldsClampAndIgnoreNonNumbers();
    void bulkFieldAppliesOnPressOutside();
    void bulkSliderAppliesOnRelease();
    void bulkBarStartsAgainWhenShownAnew();

    void viewfinder_data();
    void viewfinder();
    void tapOnMinimapCentresThatPoint();
    void dragOnMinimapFollowsPointer();
    void collapsedMinimapIgnoresTaps();
    void minimapThumbnailFromPdfPage();
    void minimapWithoutFileHasNoThumbnail();

    void layerPanelShapeCardSetsShape();
    void layerPanelSwitchesReportAndShowState();
};

void TestViewerControls::initTestCase()
{
    // Points QStandardPaths at test locations, so nothing the widgets save reaches the user's real
    // settings.
    QStandardPaths::setTestModeEnabled(true);
}

void TestViewerControls::cleanup()
{
    // Deleting the toast after each test keeps one test's notice from being read by the next.
    // Deleting a null pointer does nothing.
    delete AppToast::current();
}

void TestViewerControls::toolButtonsReportTheirTool_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<ToolMode>("tool");
    QTest::addColumn<QRgb>("accent");
    // Only the balloon tool carries its own accent. Every other tool shares the common tool
    // accent.
    QTest::newRow("select") << u"selectTool"_s << ToolMode::select << DrawingToolbar::toolAccent;
    QTest::newRow("pan") << u"panTool"_s << ToolMode::pan << DrawingToolbar::toolAccent;
    QTest::newRow("balloon") << u"addBalloonTool"_s << ToolMode::addBalloon
                             << DrawingToolbar::balloonAccent;
    QTest::newRow("text") << u"textTool"_s << ToolMode::annotateText << DrawingToolbar::toolAccent;
    QTest::newRow("arrow") << u"arrowTool"_s << ToolMode::annotateArrow
                           << DrawingToolbar::toolAccent;
    QTest::newRow("highlight") << u"highlightTool"_s << ToolMode::annotateHighlight
                               << DrawingToolbar::toolAccent;
    QTest::newRow("rectangle") << u"rectangleTool"_s << ToolMode::annotateRect
                               << DrawingToolbar::toolAccent;
}

void TestViewerControls::toolButtonsReportTheirTool()
{
    QFETCH(QString, button);
    QFETCH(ToolMode, tool);
    QFETCH(QRgb, accent);
    auto *toolbar = new DrawingToolbar;
    Host host(toolbar);
    QSignalSpy chosen(toolbar, &DrawingToolbar::toolChosen);
    auto *target = child<ViewerIconButton>(toolbar, button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    // One click gives exactly one report, and that report carries the button's tool.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).value<ToolMode>(), tool);
    // The bar only shows the tool it is given.
    QCOMPARE(target->isActive(), tool == ToolMode::select);

    // Once the tool is set, the bar marks the clicked button and no other among all its icon
    // buttons, undo, redo and recognition included.
    toolbar->setActiveTool(tool);
    const auto buttons = toolbar->findChildren<ViewerIconButton *>();
    for (const ViewerIconButton *b : buttons)
        QCOMPARE(b->isActive(), b == target);
    // The accent is compared as a QColor built from the row's ARGB value.
    QCOMPARE(target->accent(), QColor::fromRgba(accent));
}

void TestViewerControls::undoAndRedoGreyedWhileUnavailable()
{
    auto *toolbar = new DrawingToolbar;
    Host host(toolbar);
    QSignalSpy undo(toolbar, &DrawingToolbar::undoRequested);
    QSignalSpy redo(toolbar, &DrawingToolbar::redoRequested);
    auto *undoButton = child<ViewerIconButton>(toolbar, u"undoButton"_s);
    auto *redoButton = child<ViewerIconButton>(toolbar, u"redoButton"_s);
    // Undo is off and redo is on, so the pair can be compared for brightness below.
    toolbar->setUndoAvailable(false);
    toolbar->setRedoAvailable(true);

    // The disabled undo button swallows its click, while the enabled redo button reports once.
    QTest::mouseClick(undoButton, Qt::LeftButton, {}, undoButton->rect().center());
    QTest::mouseClick(redoButton, Qt::LeftButton, {}, redoButton->rect().center());
    QVERIFY(!undoButton->isEnabled());
    QCOMPARE(undo.size(), 0);
    QCOMPARE(redo.size(), 1);

    // Greyed means drawn faintly: the icon of the greyed button is fainter than the other's.
    const auto brightest = [toolbar](QWidget *w) {
        // Grabs only the part of the toolbar the button covers, mapped into toolbar coordinates,
        // so the button is seen as it is painted within its parent.
        const QImage image = toolbar->grab(QRect(w->mapTo(toolbar, QPoint()), w->size())).toImage();
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        return best;
    };
    // A margin of 40 grey levels keeps small anti-aliasing differences from passing as greying.
    QVERIFY(brightest(undoButton) + 40 < brightest(redoButton));

    // Turning undo back on re-enables the button, so the same click now reports.
    toolbar->setUndoAvailable(true);
    QTest::mouseClick(undoButton, Qt::LeftButton, {}, undoButton->rect().center());
    QCOMPARE(undo.size(), 1);
}

void TestViewerControls::recognitionMenuOnlyWhileRecognitionIsOn()
{
    auto *toolbar = new DrawingToolbar;
    Host host(toolbar);
    auto *button = child<ViewerIconButton>(toolbar, u"recognitionButton"_s);
    // With recognition off, the button is hidden entirely, not just greyed.
    toolbar->setRecognitionEnabled(false);
    QVERIFY(!button->isVisible());

    toolbar->setRecognitionEnabled(true);
    QVERIFY(button->isVisible());
    QCOMPARE(button->toolTip(), u"AI Auto Balloon"_s);
    // Setting the scan-region tool marks the recognition button as the active one.
    toolbar->setActiveTool(ToolMode::scanRegion);
    QVERIFY(button->isActive());

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // openPopover returns the popover that is currently open. The QPointer clears itself when the
    // popover is deleted, and the end of the test relies on that.
    QPointer<ViewerPopover> menu = toolbar->openPopover();
    QVERIFY(menu);
    // Beside the bar, not over it.
    QVERIFY(menu->cardGeometry().left() >= DrawingToolbar::barWidth);
    // Switching recognition off takes the menu with it.
    toolbar->setRecognitionEnabled(false);
    // QTRY spins the event loop, because the popover may be removed after setRecognitionEnabled
    // has returned.
    QTRY_VERIFY(!menu);
}

void TestViewerControls::recognitionMenuClosesBeforeReporting_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("choice");
    // Choices are stored as ints, so the data column needs no meta-type registration for
    // RecognitionChoice.
    QTest::newRow("region") << u"scanRegionEntry"_s << int(RecognitionChoice::scanRegion);
    QTest::newRow("full page") << u"fullPageEntry"_s << int(RecognitionChoice::fullPage);
}

void TestViewerControls::recognitionMenuClosesBeforeReporting()
{
    QFETCH(QString, entry);
    QFETCH(int, choice);
    auto *toolbar = new DrawingToolbar;
    Host host(toolbar);
    auto *button = child<ViewerIconButton>(toolbar, u"recognitionButton"_s);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ViewerPopover *menu = toolbar->openPopover();
    QVERIFY(menu);

    QList<int> choices;
    // Starts true, so only a report made while no visible popover remains can clear it. A missing
    // report is caught by the choices check instead.
    bool menuShownWhenReported = true;
    // The lambda runs during emission, so it sees the popover exactly as it is at the moment the
    // choice is reported.
    connect(toolbar, &DrawingToolbar::recognitionChosen, toolbar, [&](RecognitionChoice c) {
        choices.append(int(c));
        menuShownWhenReported = toolbar->openPopover() && toolbar->openPopover()->isVisible();
    });
    clickInPopover(menu, entry);
    QCOMPARE(choices, QList<int> {choice});
    QVERIFY(!menuShownWhenReported);
}

void TestViewerControls::pressOutsideClosesMenuWithoutReport()
{
    auto *toolbar = new DrawingToolbar;
    // A plain button placed under the popover's overlay, at 600,400 with size 120 × 40. Its centre
    // is the point 660,420 pressed below.
    auto *below = new QPushButton(u"below"_s);
    Host host(toolbar);
    below->setParent(host.window.get());
    below->setGeometry(600, 400, 120, 40);
    below->show();
    QSignalSpy belowClicked(below, &QPushButton::clicked);
    QSignalSpy chosen(toolbar, &DrawingToolbar::recognitionChosen);

    auto *button = child<ViewerIconButton>(toolbar, u"recognitionButton"_s);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QPointer<ViewerPopover> menu = toolbar->openPopover();
    QVERIFY(menu);
    // A press on the button under the overlay, delivered as the window system would.
    QTest::mouseClick(host.window->windowHandle(), Qt::LeftButton, {}, QPoint(660, 420));
    // The press must close the menu and be consumed by it: neither a recognition choice nor the
    // button's own click may be reported.
    QTRY_VERIFY(!menu);
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(belowClicked.size(), 0);
}

void TestViewerControls::colourPanelMarksAndReportsSwatch()
{
    auto *toolbar = new DrawingToolbar;
    // A window only 500 pixels high checks that the colour panel's card is kept inside a short
    // window.
    Host host(toolbar, {1200, 500});
    // The placement colour is set before the panel opens, so the panel can mark the matching
    // swatch.
    toolbar->setPlacementColor(0xFF10B981);
    auto *colorButton = child<PaletteSwatch>(toolbar, u"colorButton"_s);
    QCOMPARE(colorButton->toolTip(), u"Balloon color"_s);
    QTest::mouseClick(colorButton, Qt::LeftButton, {}, colorButton->rect().center());
    QPointer<ViewerPopover> panel = toolbar->openPopover();
    QVERIFY(panel);
    QVERIFY(host.window->rect().contains(panel->cardGeometry()));

    const auto swatches = panel->findChildren<PaletteSwatch *>();
    // The panel offers eight swatches, and only the one equal to the placement colour is marked
    // current.
    QCOMPARE(swatches.size(), 8);
    for (const PaletteSwatch *swatch : swatches)
        QCOMPARE(swatch->isCurrent(), swatch->color() == 0xFF10B981);

    QSignalSpy chosen(toolbar, &DrawingToolbar::colorChosen);
    // swatch_1 is the second swatch. Choosing it reports its colour, and the panel then closes.
    clickInPopover(panel, u"swatch_1"_s);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).value<QRgb>(), QRgb(0xFFEF4444));
    QTRY_VERIFY(!panel);
}

void TestViewerControls::pageNavigator_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Lists the pages reported by clicking previous and then next. A disabled button adds nothing,
    // so an end page yields a single entry.
    QTest::addColumn<QList<int>>("chosenByLeftThenRight");
    // Pages are zero-based in the API but shown one-based: page 0 of 3 reads as "Page 1 / 3".
    QTest::newRow("first of three") << 0 << 3 << u"Page 1 / 3"_s << QList<int> {1};
    QTest::newRow("middle") << 1 << 3 << u"Page 2 / 3"_s << QList<int> {0, 2};
    QTest::newRow("last of three") << 2 << 3 << u"Page 3 / 3"_s << QList<int> {1};
}

void TestViewerControls::pageNavigator()
{
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(QList<int>, chosenByLeftThenRight);
    auto *navigator = new PageNavigator;
    // The page is set before Host, so the label text is in place when the widget is sized to its
    // hint.
    navigator->setPage(page, count);
    Host host(navigator);
    QSignalSpy chosen(navigator, &PageNavigator::pageChosen);
    auto *label = child<QLabel>(navigator, u"pageLabel"_s);
    QCOMPARE(label->text(), text);
    auto *left = child<ViewerIconButton>(navigator, u"previousPage"_s);
    auto *right = child<ViewerIconButton>(navigator, u"nextPage"_s);
    // Previous is enabled only above page 0, and next only below the last page, count − 1.
    QCOMPARE(left->isEnabled(), page > 0);
    QCOMPARE(right->isEnabled(), page < count - 1);

    // The navigator does not move itself, so both clicks report from the same starting page. From
    // page 1, that gives 0 and then 2.
    QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
    QTest::mouseClick(right, Qt::LeftButton, {}, right->rect().center());
    QList<int> pages;
    for (const QList<QVariant> &args : chosen)
        pages.append(args.at(0).toInt());
    QCOMPARE(pages, chosenByLeftThenRight);
}

void TestViewerControls::bulkFieldsClampAndIgnoreNonNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<double>>("applied");
    QTest::addColumn<QString>("shown");
    // Size is clamped to the range 0.5 to 3.0 and shown with one decimal, so typing 5 applies 3.0.
    QTest::newRow("size above range")
        << u"scaleField"_s << u"5"_s << QList<double> {3.0} << u"3.0"_s;
    QTest::newRow("size below range")
        << u"scaleField"_s << u"0.1"_s << QList<double> {0.5} << u"0.5"_s;
    // Surrounding spaces are ignored. The exact value is applied while the field rounds it for
    // display: 2.26 applies 2.26 and shows 2.3.
    QTest::newRow("size in range")
        << u"scaleField"_s << u" 2.26 "_s << QList<double> {2.26} << u"2.3"_s;
    // Text that is not a number, including "nan" and the empty string, applies nothing and puts
    // back the current value, 1.0.
    QTest::newRow("size letters") << u"scaleField"_s << u"abc"_s << QList<double> {} << u"1.0"_s;
    QTest::newRow("size nan") << u"scaleField"_s << u"nan"_s << QList<double> {} << u"1.0"_s;
    QTest::newRow("size empty") << u"scaleField"_s << u""_s << QList<double> {} << u"1.0"_s;
    // Opacity is typed in percent, clamped to 10–100 and applied as a fraction: 150 applies 1.0,
    // and 3 applies 0.1.
    QTest::newRow("opacity above range")
        << u"opacityField"_s << u"150"_s << QList<double> {1.0} << u"100"_s;
    QTest::newRow("opacity below range")
        << u"opacityField"_s << u"3"_s << QList<double> {0.1} << u"10"_s;
    QTest::newRow("opacity in range")
        << u"opacityField"_s << u"45"_s << QList<double> {0.45} << u"45"_s;
    QTest::newRow("opacity letters")
        << u"opacityField"_s << u"half"_s << QList<double> {} << u"100"_s;
}

void TestViewerControls::bulkFieldsClampAndIgnoreNonNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QList<double>, applied);
    QFETCH(QString, shown);
    auto *bar = new BulkActionBar;
    // The count is set before Host, so the count label is sized with its text.
    bar->setSelectedCount(3);
    Host host(bar);
    QCOMPARE(child<QLabel>(bar, u"selectedCount"_s)->text(), u"3 selected"_s);
    QSignalSpy scale(bar, &BulkActionBar::scaleChosen);
    QSignalSpy opacity(bar, &BulkActionBar::opacityChosen);
    auto *edit = child<QLineEdit>(bar, field);
    typeInto(edit, typed);

    const bool isScale = field == u"scaleField"_s;
    // Picks the spy for the field being typed into. The other spy must stay silent.
    const QSignalSpy &reports = isScale ? scale : opacity;
    QList<double> values;
    for (const QList<QVariant> &args : reports)
        values.append(args.at(0).toDouble());
    QCOMPARE(values, applied);
    QCOMPARE((isScale ? opacity : scale).size(), 0);
    QCOMPARE(edit->text(), shown);
    // When a value is applied, the bar also keeps it as its current value.
    if (!applied.isEmpty())
        QCOMPARE(isScale ? bar->scaleValue() : bar->opacityValue(), applied.constLast());
}

void TestViewerControls::bulkFieldAppliesOnPressOutside()
{
    auto *bar = new BulkActionBar;
    Host host(bar);
    // Somewhere that never takes the focus, as the canvas.
    auto *elsewhere = new QWidget(host.window.get());
    elsewhere->setGeometry(100, 300, 400, 300);
    elsewhere->show();
    QSignalSpy scale(bar, &BulkActionBar::scaleChosen);
    auto *edit = child<QLineEdit>(bar, u"scaleField"_s);
    // The click focuses the field, and selectAll lets the typed 2 replace the shown 1.0.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    edit->selectAll();
    QTest::keyClicks(edit, u"2"_s);
    // Typing alone applies nothing until the edit is committed.
    QCOMPARE(scale.size(), 0);
    // Pressing a widget that takes no focus leaves focus in the field, yet the bar still commits
    // on a press outside itself.
    QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(scale.size(), 1);
    QCOMPARE(scale.at(0).at(0).toDouble(), 2.0);
    // The committed value is shown back in one-decimal form.
    QCOMPARE(edit->text(), u"2.0"_s);
}

void TestViewerControls::bulkSliderAppliesOnRelease()
{
    auto *bar = new BulkActionBar;
    Host host(bar);
    QSignalSpy scale(bar, &BulkActionBar::scaleChosen);
    auto *slider = child<QSlider>(bar, u"scaleSlider"_s);
    auto *edit = child<QLineEdit>(bar, u"scaleField"_s);
    // Presses on the handle itself, then drags past the right end of the groove, which pins the
    // slider at its maximum.
    const QPoint handle = sliderHandleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    QTest::mouseMove(slider, QPoint(slider->width() - 2, handle.y()));
    QTest::mouseMove(slider, QPoint(slider->width() + 40, handle.y()));
    // Dragging shows the value but applies nothing yet.
    QCOMPARE(edit->text(), u"3.0"_s);
    QCOMPARE(scale.size(), 0);
    // The value is applied only on release, once, at the 3.0 maximum.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 40, handle.y()));
    QCOMPARE(scale.size(), 1);
    QCOMPARE(scale.at(0).at(0).toDouble(), 3.0);
}

void TestViewerControls::bulkBarStartsAgainWhenShownAnew()
{
    auto *bar = new BulkActionBar;
    Host host(bar);
    // typeInto ends with Return, so both values are applied before the showing tests.
    typeInto(child<QLineEdit>(bar, u"scaleField"_s), u"2.5"_s);
    typeInto(child<QLineEdit>(bar, u"opacityField"_s), u"40"_s);
    QCOMPARE(bar->scaleValue(), 2.5);
    // Shown all along (a repaint, the window going away and back) keeps the values.
    host.window->hide();
    host.window->show();
    QCOMPARE(bar->scaleValue(), 2.5);

    // Hiding the bar itself, not its window, counts as a new showing. It resets both values and
    // both fields to their defaults, 1.0 and 100 percent.
    bar->hide();
    bar->show();
    QCOMPARE(bar->scaleValue(), 1.0);
    QCOMPARE(bar->opacityValue(), 1.0);
    QCOMPARE(child<QLineEdit>(bar, u"scaleField"_s)->text(), u"1.0"_s);
    QCOMPARE(child<QLineEdit>(bar, u"opacityField"_s)->text(), u"100"_s);
}

void TestViewerControls::viewfinder_data()
{
    QTest::addColumn<QTransform>("view");
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QRectF>("expected");
    // The map area is 190 × 142.5. With the identity view the whole canvas would fill it, so the
    // finder is capped at 45 %: 0.45 × 190 = 85.5 wide and 0.45 × 142.5 = 64.125 high. Centred, it
    // sits at (190 − 85.5) / 2 = 52.25 and (142.5 − 64.125) / 2 = 39.1875.
    QTest::newRow("whole canvas, clamped to 45 %")
        << QTransform() << QSizeF(1200, 900) << QRectF(52.25, 39.1875, 85.5, 64.125);
    // A window size that is not valid gives the same finder as the whole-canvas row.
    QTest::newRow("no window size yet")
        << QTransform() << QSizeF(0, -1) << QRectF(52.25, 39.1875, 85.5, 64.125);
    // At 4x centred on the canvas the window shows 300 x 225 canvas units.
    QTest::newRow("zoomed on the centre") << QTransform(4, 0, 0, 4, -1800,
        -1350) << QSizeF(1200, 900) << QRectF(71.25, 53.4375, 47.5, 35.625);
    // At 10x the window covers 120 × 90 canvas units, which is 19 × 14.25 on the map. That is
    // raised to a 20 × 20 minimum centred on map point 95, 71.25.
    QTest::newRow("zoomed far in keeps a readable size")
        << QTransform(10, 0, 0, 10, -5400, -4050) << QSizeF(1200, 900) << QRectF(85, 61.25, 20, 20);
    // A view that shows only space beyond the canvas is clamped, so the finder stays 2 units
    // inside the map's edge.
    QTest::newRow("looking past the top-left corner stays on the map")
        << QTransform(4, 0, 0, 4, 3000, 3000) << QSizeF(1200, 900) << QRectF(2, 2, 47.5, 35.625);
    QTest::newRow("looking past the bottom-right corner stays on the map")
        << QTransform(4, 0, 0, 4, -9000, -9000) << QSizeF(1200, 900)
        << QRectF(190 - 47.5 - 2, 142.5 - 35.625 - 2, 47.5, 35.625);
}

void TestViewerControls::viewfinder()
{
    QFETCH(QTransform, view);
    QFETCH(QSizeF, window);
    QFETCH(QRectF, expected);
    // The minimap reads the view from the controller, so the finder can be computed without
    // showing the widget.
    TransformationController controller;
    controller.setValue(view);
    PdfMinimap minimap;
    minimap.setTransformationController(&controller);
    minimap.setViewportSize(window);
    const QRectF finder = minimap.viewfinderRect();
    // Each component is compared separately, so a failure names the one that differs.
    QCOMPARE(finder.x(), expected.x());
    QCOMPARE(finder.y(), expected.y());
    QCOMPARE(finder.width(), expected.width());
    QCOMPARE(finder.height(), expected.height());
}

void TestViewerControls::tapOnMinimapCentresThatPoint()
{
    TransformationController controller;
    // Scale 2 with a shift, so the zoom text reads 200%.
    controller.setValue(QTransform(2, 0, 0, 2, -300, -150));
    auto *minimap = new PdfMinimap;
    minimap->setTransformationController(&controller);
    minimap->setViewportSize(QSizeF(1200, 900));
    Host host(minimap);
    QCOMPARE(minimap->zoomText(), u"200%"_s);

    // The exact centre of the map lies between pixels, so this press carries a fractional
    // position.
    const QPointF centre = minimap->mapArea().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, minimap->mapToGlobal(centre),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press directly with its fractional position, which QTest's integer
    // points cannot carry.
    QApplication::sendEvent(minimap, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, minimap->mapToGlobal(centre),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(minimap, &release);
    // After the tap, the canvas point under the map's centre, 600,450, sits at the centre of the
    // 1200 × 900 window, and the zoom stays at 2.
    QCOMPARE(controller.value().map(QPointF(600, 450)), QPointF(600, 450));
    QCOMPARE(controller.scale(), 2.0);

    // The map's corner is the canvas's corner.
    QTest::mouseClick(minimap, Qt::LeftButton, {}, minimap->mapArea().topLeft().toPoint());
    // Canvas origin 0,0 is now drawn at the window centre, 600,450.
    QCOMPARE(controller.value().map(QPointF(0, 0)), QPointF(600, 450));
    QCOMPARE(controller.scale(), 2.0);
}

void TestViewerControls::dragOnMinimapFollowsPointer()
{
    TransformationController controller;
    auto *minimap = new PdfMinimap;
    minimap->setTransformationController(&controller);
    minimap->setViewportSize(QSizeF(1000, 800));
    Host host(minimap);
    const QPoint top = minimap->mapArea().topLeft().toPoint();
    // The canvas point under the pointer is brought to the centre of the 1000 × 800 viewport,
    // 500,400. One map unit is 1200 / 190 canvas units.
    QTest::mousePress(minimap, Qt::LeftButton, {}, top + QPoint(19, 19));
    QTest::mouseMove(minimap, top + QPoint(38, 57));
    // 38 and 57 map units are 240 and 360 canvas units.
    QCOMPARE(controller.value().map(QPointF(240, 360)), QPointF(500, 400));
    // 152 and 95 map units are 960 and 600 canvas units.
    QTest::mouseMove(minimap, top + QPoint(152, 95));
    QCOMPARE(controller.value().map(QPointF(960, 600)), QPointF(500, 400));
    QTest::mouseRelease(minimap, Qt::LeftButton, {}, top + QPoint(152, 95));
    // Moves after release must leave the view alone.
    const QTransform after = controller.value();
    QTest::mouseMove(minimap, top + QPoint(10, 10));
    QCOMPARE(controller.value(), after);
}

void TestViewerControls::collapsedMinimapIgnoresTaps()
{
    TransformationController controller;
    auto *minimap = new PdfMinimap;
    minimap->setTransformationController(&controller);
    Host host(minimap);
    // The expanded height is remembered before collapsing, so the press can land where the map
    // used to be.
    const int expandedHeight = minimap->height();
    auto *collapse = child<ViewerIconButton>(minimap, u"minimapCollapse"_s);
    QTest::mouseClick(collapse, Qt::LeftButton, {}, collapse->rect().center());
    QVERIFY(minimap->isCollapsed());
    QCOMPARE(minimap->height(), PdfMinimap::headerHeight);
    // The point lies inside the old map area but below the collapsed header. The press therefore
    // goes to the window, and the view stays the identity.
    QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, QPoint(20, expandedHeight - 20));
    QCOMPARE(controller.value(), QTransform());

    QSignalSpy closed(minimap, &PdfMinimap::closeRequested);
    auto *close = child<ViewerIconButton>(minimap, u"minimapClose"_s);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    QCOMPARE(closed.size(), 1);
}

void TestViewerControls::minimapThumbnailFromPdfPage()
{
    if (!QFile::exists(kThreePagePdf))
        QSKIP("the shared drawing fixtures are not beside this checkout");
    auto *minimap = new PdfMinimap;
    minimap->setDrawing(Drawing {
        .id = u"d"_s, .filePath = kThreePagePdf, .type = DrawingType::pdf, .pageCount = 3});
    // The spy is attached before the widget is shown, so the first render cannot be missed.
    QSignalSpy loaded(minimap, &PdfMinimap::thumbnailChanged);
    // Nothing is rendered for a minimap nobody has seen.
    QVERIFY(!minimap->isLoadingThumbnail());
    QCOMPARE(loaded.size(), 0);

    // Showing the minimap starts the render. QTRY waits for the result, which arrives later.
    Host host(minimap);
    QTRY_COMPARE(loaded.size(), 1);
    const QImage first = minimap->thumbnail();
    QVERIFY(!first.isNull());
    // A letter page at 50 dpi: 11 x 8.5 inches.
    QCOMPARE(std::max(first.width(), first.height()), 550);
    QCOMPARE(std::min(first.width(), first.height()), 425);

    // Changing the page drops the old thumbnail at once and renders the new page.
    minimap->setCurrentPage(1);
    QVERIFY(minimap->thumbnail().isNull());
    QTRY_COMPARE(loaded.size(), 2);
    QVERIFY(!minimap->thumbnail().isNull());
    QVERIFY(minimap->thumbnail() != first);

    // The same page again is not rendered again.
    minimap->setCurrentPage(1);
    QVERIFY(!minimap->isLoadingThumbnail());
}

void TestViewerControls::minimapWithoutFileHasNoThumbnail()
{
    auto *minimap = new PdfMinimap;
    minimap->setDrawing(
        Drawing {.id = u"d"_s, .filePath = u"/nowhere/gone.pdf"_s, .type = DrawingType::pdf});
    // A balloon at the middle of the page, so its dot lands at the middle of the map.
    minimap->setBalloons({Balloon {.id = u"b"_s, .normalizedX = 0.5, .normalizedY = 0.5}});
    QSignalSpy loaded(minimap, &PdfMinimap::thumbnailChanged);
    Host host(minimap);
    // A failed load still reports once, with a null thumbnail.
    QTRY_COMPARE(loaded.size(), 1);
    QVERIFY(minimap->thumbnail().isNull());
    // The balloon's dot is drawn at its place on the map, in red.
    const QImage shot = minimap->grab().toImage();
    // 0.5 × 190 and 0.5 × 142.5 give 95, 71.25 from the map area's corner.
    const QPoint dot = (minimap->mapArea().topLeft() + QPointF(95, 71.25)).toPoint();
    const QColor pixel = shot.pixelColor(dot);
    // Loose thresholds accept anti-aliased pixels. The pixel's colour name is printed on failure.
    QVERIFY2(pixel.red() > 180 && pixel.green() < 140, qPrintable(pixel.name()));
}

void TestViewerControls::layerPanelShapeCardSetsShape()
{
    // The panel reads and changes viewer state through this notifier, which is built over the
    // shared preferences.
    ViewerNotifier viewer(Preferences::instance());
    auto *panel = new LayerPanel(viewer);
    Host host(panel, {300, 700});
    // The panel is resized after Host fits it to its hint, so it gets the 700-pixel height of the
    // window.
    panel->resize(260, 700);
    // Toasts are shown over the host window, so the shape choice can be checked through
    // AppToast::current().
    AppToast::setOverlayLayer(host.window.get());

    auto *square = child<ShapeCard>(panel, u"shapeCard_square"_s);
    auto *circle = child<ShapeCard>(panel, u"shapeCard_circle"_s);
    // Circle is the shape selected before any click.
    QVERIFY(circle->isSelected());
    QTest::mouseClick(square, Qt::LeftButton, {}, square->rect().center());
    // A click changes the notifier's state and posts a golden toast naming the shape and its use.
    QCOMPARE(viewer.state().selectedShape, BalloonShape::square);
    QVERIFY(square->isSelected());
    QVERIFY(!circle->isSelected());
    QVERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->title(), u"Active Shape: Square"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"Reference & critical box"_s);
    QCOMPARE(AppToast::current()->type(), ToastType::golden);

    // The highlight follows the state, whoever changes it.
    viewer.setShape(BalloonShape::hexagon);
    QVERIFY(child<ShapeCard>(panel, u"shapeCard_hexagon"_s)->isSelected());
    QVERIFY(!square->isSelected());
}

void TestViewerControls::layerPanelSwitchesReportAndShowState()
{
    ViewerNotifier viewer(Preferences::instance());
    auto *panel = new LayerPanel(viewer);
    Host host(panel, {300, 700});
    panel->resize(260, 700);
    QSignalSpy layers(panel, &LayerPanel::layerToggled);
    QSignalSpy leaders(panel, &LayerPanel::leaderLinesToggled);
    QSignalSpy minimap(panel, &LayerPanel::minimapToggled);

    const auto click = [panel](const QString &name) {
        auto *row = child<LayerSwitchRow>(panel, name);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        return row;
    };
    // Rows are clicked at their centres, in order. Only the balloon row is kept, for the state
    // check below.
    LayerSwitchRow *balloons = click(u"balloonLayerSwitch"_s);
    click(u"annotationLayerSwitch"_s);
    click(u"dimensionLayerSwitch"_s);
    click(u"minimapSwitch"_s);
    click(u"leaderLinesSwitch"_s);
    QList<int> toggled;
    for (const QList<QVariant> &args : layers)
        toggled.append(int(args.at(0).value<LayerType>()));
    QCOMPARE(toggled,
        (QList<int> {
            int(LayerType::balloon), int(LayerType::annotation), int(LayerType::dimension)}));
    QCOMPARE(minimap.size(), 1);
    QCOMPARE(leaders.size(), 1);
    // A switch shows what it is given, not its own clicks.
    QVERIFY(balloons->isOn());

    auto *note = child<QLabel>(panel, u"leaderLinesNote"_s);
    QVERIFY(!note->isVisible());
    // The note shows only while leader lines are hidden.
    panel->setLeaderLinesShown(false);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), u"Circle only — Leader lines hidden"_s);
    panel->setLayerShown(LayerType::balloon, false);
    // Turning the balloon layer off through the setter is what switches the row off.
    QVERIFY(!balloons->isOn());
}

QTEST_MAIN(TestViewerControls)
#include "tst_viewer_controls.moc"
