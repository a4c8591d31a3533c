/*
 * Builds a modal dialog that lists each binding from the shortcuts notifier's state as a row with
 * a ShortcutBadge, and turns a badge click into the recording of a new key combination for that
 * action. startRecording, stopRecording and record share m_recording, the one action being
 * recorded, so a click on a second badge turns recording off on the first. A recorded combination
 * is written back through ShortcutsNotifier::update. The notifier's changed signal then drives
 * refresh, which rewrites each badge's text from the state; refresh also runs once at the end of
 * construction to fill the badges.
 */
#include "widgets/viewer/keyboard_shortcuts_dialog.h"

#include "providers/shortcuts_notifier.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"
#include "widgets/viewer/shortcut_badge.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Width and height of the scroll area that holds the rows. It is fixed, so the dialog's size does
// not depend on how many bindings there are.
constexpr int kContentSize = 460;
// Tint of the information note; its fill and edge use this colour at 10% and 35% alpha.
constexpr QRgb kNoteBlue = 0xFF0284C7;

} // namespace

KeyboardShortcutsDialog::KeyboardShortcutsDialog(ShortcutsNotifier &shortcuts, QWidget *parent)
    : QDialog(parent)
    , m_shortcuts(shortcuts)
{
    ScreenFit::install(this);
    setObjectName(u"keyboardShortcutsDialog"_s);
    setWindowTitle(u"Keyboard Shortcuts"_s);
    setModal(true);
    const AppTheme &theme = ActiveTheme::instance().theme();
    // Icons are drawn as pixmaps at the widget's device pixel ratio, so they stay sharp on
    // high-density screens.
    const qreal dpr = devicePixelRatioF();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(u"keyboard"_s, 26, theme.primary, dpr));
    header->addWidget(icon);
    auto *title = new QLabel(u"Keyboard Shortcuts"_s);
    title->setObjectName(u"dialogTitle"_s);
    title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(title, 1);
    layout->addLayout(header);

    // Kept in m_scroll so that startRecording can scroll the chosen badge into view.
    auto *scroll = m_scroll = new QScrollArea;
    scroll->setObjectName(u"shortcutsScroll"_s);
    scroll->setFixedSize(kContentSize, kContentSize);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the viewport's width and the horizontal bar is off, so rows and
    // the wrapped note always fit the 460 px width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; border: none; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(0);

    const QColor blue = QColor::fromRgba(kNoteBlue);
    auto *note = new QFrame;
    note->setObjectName(u"shortcutsNote"_s);
    QColor noteFill = blue;
    noteFill.setAlphaF(0.10f);
    QColor noteEdge = blue;
    noteEdge.setAlphaF(0.35f);
    note->setStyleSheet(u"QFrame#shortcutsNote { background: %1; border: 1px solid %2;"
                        " border-radius: 8px; }"_s.arg(cssColor(noteFill), cssColor(noteEdge)));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    auto *info = new QLabel;
    info->setPixmap(
        MaterialIcon::pixmap(u"info"_s, 18, theme.isDark ? blue.lighter(140) : blue, dpr));
    info->setStyleSheet(u"background: transparent; border: none;"_s);
    noteRow->addWidget(info, 0, Qt::AlignTop);
    auto *noteText
        = new QLabel(u"Click the shortcut badge to reassign. Press any key combo to record."_s);
    noteText->setWordWrap(true);
    noteText->setFont(AppFonts::inter(12, QFont::Medium));
    noteText->setStyleSheet(u"color: %1; background: transparent; border: none;"_s.arg(
        cssColor(theme.isDark ? blue.lighter(150) : blue.darker(115))));
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    column->addSpacing(10);

    QColor divider = theme.border;
    QColor greyText = theme.text;
    greyText.setAlphaF(0.55f);
    QColor greyFill = theme.text;
    greyFill.setAlphaF(0.06f);
    // The rows are built once, in the order of the state's list, and each row's object name is
    // derived from its action. Later changes to the table only alter badge text through refresh;
    // they never add or remove rows.
    const QList<ShortcutKey> bindings = m_shortcuts.state().all();
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        const ShortcutKey &binding = bindings.at(i);
        auto *row = new QWidget;
        row->setObjectName(u"row_"_s + binding.action);
        row->setFixedHeight(44);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 0, 2, 0);
        rowLayout->setSpacing(8);
        auto *label = new QLabel(binding.label);
        label->setFont(AppFonts::inter(13));
        rowLayout->addWidget(label, 1);
        if (binding.action == KeyboardShortcuts::deleteAction()) {
            // The viewer's built-in second delete key; shown, not editable.
            auto *fixed = new QLabel(u"Ctrl + D"_s);
            fixed->setObjectName(u"fixedDeleteBadge"_s);
            fixed->setFont(AppFonts::inter(12, QFont::DemiBold));
            fixed->setFixedHeight(28);
            fixed->setStyleSheet(u"color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 7px; padding: 0 10px;"_s.arg(
                                     cssColor(greyText), cssColor(greyFill), cssColor(divider)));
            rowLayout->addWidget(fixed);
        }
        auto *badge = new ShortcutBadge;
        badge->setObjectName(u"badge_"_s + binding.action);
        // The action is copied by value into the lambdas because binding refers into the local
        // list, which is gone once the constructor returns.
        const QString action = binding.action;
        connect(badge, &QAbstractButton::clicked, this, [this, action] { startRecording(action); });
        connect(badge, &ShortcutBadge::recordingCancelled, this,
            &KeyboardShortcutsDialog::stopRecording);
        connect(badge, &ShortcutBadge::combinationPressed, this,
            [this, action](int key, bool ctrl, bool shift) { record(action, key, ctrl, shift); });
        rowLayout->addWidget(badge);
        // Badges are keyed by action. If two bindings share an action, the later badge replaces
        // the earlier one here, so only the later one is refreshed and put into recording.
        m_badges.insert(action, badge);
        column->addWidget(row);
        // Dividers go only between rows. With three bindings, lines follow rows 0 and 1 and none
        // follows row 2.
        if (i + 1 < bindings.size()) {
            auto *line = new QFrame;
            line->setFixedHeight(1);
            line->setStyleSheet(u"background: %1; border: none;"_s.arg(cssColor(divider)));
            column->addWidget(line);
        }
    }
    // When the rows do not fill the 460 px height, the stretch keeps them packed at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    // setWidget turns the background filling on; what lies behind shows through.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    auto *reset = new QPushButton(u"Reset defaults"_s);
    reset->setObjectName(u"resetDefaultsButton"_s);
    reset->setProperty("outlined", true);
    reset->setIcon(MaterialIcon::icon(u"restore"_s, theme.outlinedButtonText, 18));
    // The button never becomes the default on focus, so Enter keeps triggering Done rather than
    // resetting the table.
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, [this] {
        // Recording is stopped before the table is replaced, so no badge is left waiting for keys.
        // The new texts then arrive through the changed signal and refresh.
        stopRecording();
        m_shortcuts.reset();
    });
    buttons->addWidget(reset);
    buttons->addStretch(1);
    auto *done = new QPushButton(u"Done"_s);
    done->setObjectName(u"doneButton"_s);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    // Connected before the first refresh, so badges follow both this dialog's own updates and
    // resets and any change made elsewhere while the dialog is open.
    connect(&m_shortcuts, &ShortcutsNotifier::changed, this, &KeyboardShortcutsDialog::refresh);
    refresh();
}

// Moves recording to action. A different action that is still recording has its badge turned off
// first, so at most one badge records at a time. Calling this again for the same action only
// scrolls its badge into view again.
void KeyboardShortcutsDialog::startRecording(const QString &action)
{
    if (!m_recording.isEmpty() && m_recording != action) {
        if (ShortcutBadge *previous = m_badges.value(m_recording))
            previous->setRecording(false);
    }
    m_recording = action;
    if (ShortcutBadge *badge = m_badges.value(action)) {
        // Scrolls a row that lies below the visible 460 px into view before the badge starts
        // showing its recording state.
        m_scroll->ensureWidgetVisible(badge);
        badge->setRecording(true);
    }
}

// With nothing being recorded, m_recording is empty, the hash lookup returns nullptr and only the
// clear runs, so calling this twice is harmless.
void KeyboardShortcutsDialog::stopRecording()
{
    if (ShortcutBadge *badge = m_badges.value(m_recording))
        badge->setRecording(false);
    m_recording.clear();
}

// A combination counts only for the action being recorded. Recording is stopped before the update,
// so the badge has left its recording state by the time refresh gives it its new text.
void KeyboardShortcutsDialog::record(const QString &action, int key, bool ctrl, bool shift)
{
    if (action != m_recording)
        return;
    stopRecording();
    // The new binding is built from the current one through copyWith, keeping its other fields.
    // Only the first match is updated, and an action missing from the state updates nothing.
    for (const ShortcutKey &current : m_shortcuts.state().all()) {
        if (current.action == action) {
            m_shortcuts.update(action, current.copyWith(ctrl, key, shift));
            break;
        }
    }
}

// Text comes only from the notifier's state, so the badges match the live table after a record, a
// reset or any outside change.
void KeyboardShortcutsDialog::refresh()
{
    for (const ShortcutKey &binding : m_shortcuts.state().all()) {
        if (ShortcutBadge *badge = m_badges.value(binding.action)) {
            badge->setText(binding.displayName());
            badge->setToolTip(binding.label);
            // The new text can be wider or narrower than the old one, so the row's layout is asked
            // to measure the badge again.
            badge->updateGeometry();
        }
    }
}

} // namespace markora
