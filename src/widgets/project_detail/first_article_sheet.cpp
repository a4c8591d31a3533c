/*
 * Edits a FirstArticle record in a modal dialog. The constructor builds a scrolling form from the
 * given facts, and facts() reads every field back into a copy of that record. Single fields and
 * the two radio choices are held in member pointers. The material and functional-test tables are
 * grids whose rows of line edits are appended by addMaterialRow and addTestRow through appendRow
 * and tracked in m_materials and m_tests. Removing a row only hides and empties it, so the row
 * lists keep growing and facts() drops the emptied rows as blank.
 */
#include "widgets/project_detail/first_article_sheet.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/message_dialog.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Bold 13-point heading placed above each section of the sheet.
QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(AppFonts::inter(13, QFont::Bold));
    return label;
}

// Small wrapping label used for the hint, the field captions and the table column headings; its
// colour is the theme's text colour at 70 % opacity, fixed into the style sheet when the label is
// made.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(AppFonts::inter(11.5, QFont::DemiBold));
    label->setWordWrap(true);
    QColor muted = ActiveTheme::instance().theme().text;
    muted.setAlphaF(0.7f);
    label->setStyleSheet(u"color: %1;"_s.arg(cssColor(muted)));
    return label;
}

// Outlined button with a plus icon in the theme's primary colour, placed under each table to
// append an empty row.
QPushButton *addButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(
        MaterialIcon::icon(u"add"_s, ActiveTheme::instance().theme().primary, 18), text);
    button->setObjectName(name);
    button->setProperty("outlined", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Column headings of the material table; appendRow pairs headings and values by position, so
// addMaterialRow passes six values in this order and facts() reads them back by the same
// positions.
const QStringList materialColumns {u"Material or Process Name"_s, u"Specification Number"_s,
    u"Code"_s, u"Special Process Supplier Code"_s, u"Customer Approval Verification"_s,
    u"Certificate of Conformance Number"_s};
// Column headings of the functional-test table, matched by position to the two values addTestRow
// passes.
const QStringList testColumns {
    u"Functional Test Procedure Number"_s, u"Acceptance Report Number"_s};

} // namespace

FirstArticleSheet::FirstArticleSheet(const FirstArticle &facts, QWidget *parent)
    : QDialog(parent)
    , m_original(facts)
{
    setObjectName(u"firstArticleSheet"_s);
    setWindowTitle(u"First Article"_s);
    setModal(true);
    resize(980, 720);
    // Everything the sheet adds goes into the layout returned here; the footer is appended to it
    // last, at the end of the constructor.
    QVBoxLayout *outer = MessageDialog::frame(this, u"fact_check"_s, QColor(), u"First Article"_s);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"firstArticleScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fields sit on the sheet itself, not on a panel of the scroll area's own colour.
    scroll->setStyleSheet(
        u"QScrollArea#firstArticleScroll, QWidget#firstArticleBody { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setObjectName(u"firstArticleBody"_s);
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(10);
    // Stretch factor 1 lets the scroll area take the height the dialog leaves over.
    outer->addWidget(scroll, 1);

    auto *hint = caption(
        u"What the AS9102 forms print about this part besides its drawings and balloons."_s);
    hint->setFont(AppFonts::inter(12));
    layout->addWidget(hint);

    layout->addWidget(sectionTitle(u"Part Number Accountability"_s));
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(4);
    // Each logical form row takes two grid rows, caption above field: logical row 2, column 1 puts
    // its caption in grid row 4 and its field in grid row 5.
    const auto place = [form](int row, int column, const QString &label, QWidget *field) {
        form->addWidget(caption(label), row * 2, column);
        form->addWidget(field, row * 2 + 1, column);
    };
    m_serialNumber = lineEdit(u"serialNumberField"_s, u"Serial Number"_s, facts.serialNumber);
    m_reportNumber = lineEdit(u"reportNumberField"_s, u"FAI Report Number"_s, facts.reportNumber);
    m_purchaseOrder = lineEdit(u"purchaseOrderField"_s, u"P.O. Number"_s, facts.purchaseOrder);
    m_supplierCode = lineEdit(u"supplierCodeField"_s, u"Supplier Code"_s, facts.supplierCode);
    m_processReference = lineEdit(
        u"processReferenceField"_s, u"Manufacturing Process Reference"_s, facts.processReference);
    m_additionalChanges
        = lineEdit(u"additionalChangesField"_s, u"Additional Changes"_s, facts.additionalChanges);
    place(0, 0, u"Serial Number"_s, m_serialNumber);
    place(0, 1, u"FAI Report Number"_s, m_reportNumber);
    place(0, 2, u"P.O. Number"_s, m_purchaseOrder);
    place(1, 0, u"Supplier Code"_s, m_supplierCode);
    place(1, 1, u"Manufacturing Process Reference"_s, m_processReference);
    place(1, 2, u"Additional Changes"_s, m_additionalChanges);

    // Builds a row of two radio buttons made exclusive by a QButtonGroup owned by the row, checks
    // the one given by secondChosen, and returns the row with the second button, whose checked
    // state alone tells which option is chosen.
    const auto choice = [this](const QString &first, const QString &second, const QString &name,
                            bool secondChosen) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(18);
        auto *group = new QButtonGroup(row);
        auto *a = new QRadioButton(first);
        auto *b = new QRadioButton(second);
        a->setObjectName(name + u"First"_s);
        b->setObjectName(name + u"Second"_s);
        group->addButton(a);
        group->addButton(b);
        (secondChosen ? b : a)->setChecked(true);
        h->addWidget(a);
        h->addWidget(b);
        h->addStretch(1);
        return std::pair(row, b);
    };
    auto [kindRow, assembly] = choice(u"Detail FAI"_s, u"Assembly FAI"_s, u"faiKind"_s,
        facts.kind == FirstArticle::Kind::assembly);
    m_assembly = assembly;
    auto [scopeRow, partial] = choice(u"Full FAI"_s, u"Partial FAI"_s, u"faiScope"_s,
        facts.scope == FirstArticle::Scope::partial);
    m_partial = partial;
    m_partialReason
        = lineEdit(u"partialReasonField"_s, u"Reason for Partial FAI"_s, facts.partialReason);
    m_partialReason->setPlaceholderText(u"Baseline part number and why only part is inspected"_s);
    place(2, 0, u"Detail or Assembly"_s, kindRow);
    place(2, 1, u"Full or Partial"_s, scopeRow);
    place(2, 2, u"Reason for Partial FAI"_s, m_partialReason);
    // Three equal columns, so the six single fields line up in two rows of three.
    for (int c = 0; c < 3; ++c)
        form->setColumnStretch(c, 1);
    layout->addLayout(form);
    connect(m_partial, &QRadioButton::toggled, this, &FirstArticleSheet::updatePartial);
    // Called once so the reason field's enabled state matches the scope loaded from facts before
    // any toggle happens.
    updatePartial();

    layout->addSpacing(6);
    layout->addWidget(sectionTitle(u"Raw Material, Specifications and Special Processes"_s));
    m_materialGrid = new QGridLayout;
    m_materialGrid->setHorizontalSpacing(8);
    m_materialGrid->setVerticalSpacing(6);
    // Row 0 of the grid holds the headings; appendRow places data rows from row 1 down.
    for (int c = 0; c < materialColumns.size(); ++c) {
        m_materialGrid->addWidget(caption(materialColumns.at(c)), 0, c);
        m_materialGrid->setColumnStretch(c, 1);
    }
    layout->addLayout(m_materialGrid);
    // One row per stored material, in stored order; a record with no materials starts with
    // headings only.
    for (const FirstArticleMaterial &m : facts.materials)
        addMaterialRow(m);
    auto *addMaterial = addButton(u"Add Material or Process"_s, u"addMaterialButton"_s);
    // The lambda drops clicked's bool and appends an empty row through the default argument.
    connect(addMaterial, &QPushButton::clicked, this, [this] { addMaterialRow(); });
    layout->addWidget(addMaterial, 0, Qt::AlignLeft);

    layout->addSpacing(6);
    layout->addWidget(sectionTitle(u"Functional Testing"_s));
    m_testGrid = new QGridLayout;
    m_testGrid->setHorizontalSpacing(8);
    m_testGrid->setVerticalSpacing(6);
    for (int c = 0; c < testColumns.size(); ++c) {
        m_testGrid->addWidget(caption(testColumns.at(c)), 0, c);
        m_testGrid->setColumnStretch(c, 1);
    }
    layout->addLayout(m_testGrid);
    for (const FirstArticleTest &t : facts.tests)
        addTestRow(t);
    auto *addTest = addButton(u"Add Functional Test"_s, u"addTestButton"_s);
    connect(addTest, &QPushButton::clicked, this, [this] { addTestRow(); });
    layout->addWidget(addTest, 0, Qt::AlignLeft);
    // The stretch keeps the sections packed at the top when the scroll body is taller than its
    // content.
    layout->addStretch(1);

    MessageDialog::footer(this, outer, u"Cancel"_s, u"Save"_s, u"saveFirstArticleButton"_s);
}

// The visible caption is a separate label not tied to the edit, so the label text is given as the
// accessible name instead.
QLineEdit *FirstArticleSheet::lineEdit(
    const QString &name, const QString &label, const QString &value)
{
    auto *edit = new QLineEdit(value);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setMinimumHeight(34);
    return edit;
}

// Slot of m_partial's toggled signal: the reason can be typed only while Partial FAI is checked.
void FirstArticleSheet::updatePartial()
{
    m_partialReason->setEnabled(m_partial->isChecked());
}

// Appends one material row with its fields in materialColumns order; the default argument gives an
// empty row.
void FirstArticleSheet::addMaterialRow(const FirstArticleMaterial &material)
{
    appendRow(m_materialGrid, m_materials, materialColumns, u"material"_s,
        {material.name, material.specification, material.code, material.supplierCode,
            material.customerApproval, material.certificate});
}

void FirstArticleSheet::addTestRow(const FirstArticleTest &test)
{
    appendRow(m_testGrid, m_tests, testColumns, u"test"_s, {test.procedure, test.acceptanceReport});
}

// index is the count of rows ever appended, removed ones included, so grid rows, object names and
// the index captured by the remove button are never reused. For the third material row (index 2),
// column 2 gets object name material2_2, accessible name "Code 3" and grid row 3.
void FirstArticleSheet::appendRow(QGridLayout *grid, QList<QList<QLineEdit *>> &rows,
    const QStringList &columns, const QString &name, const QStringList &values)
{
    const int index = int(rows.size());
    QList<QLineEdit *> row;
    // values decides how many edits the row gets, so columns must hold at least as many headings.
    for (int c = 0; c < values.size(); ++c) {
        QLineEdit *edit = lineEdit(name + u"%1_%2"_s.arg(index).arg(c),
            columns.at(c) + u' ' + QString::number(index + 1), values.at(c));
        grid->addWidget(edit, index + 1, c);
        row.append(edit);
    }
    rows.append(row);
    auto *remove = new QToolButton;
    remove->setObjectName(u"remove_"_s + name + QString::number(index));
    remove->setAccessibleName(u"Remove Row"_s);
    remove->setToolTip(u"Remove Row"_s);
    remove->setIcon(
        MaterialIcon::icon(u"delete_outline"_s, ActiveTheme::instance().theme().text, 18));
    remove->setAutoRaise(true);
    // The remove button takes the column after the last field, which has no heading.
    grid->addWidget(remove, index + 1, int(values.size()));
    // rows is a reference to m_materials or m_tests, members that live as long as the sheet and
    // therefore as long as its buttons.
    connect(remove, &QToolButton::clicked, this,
        [this, grid, &rows, index] { removeRow(grid, rows, index); });
}

// A removed row is emptied and hidden rather than taken out of the grid, so the rows below
// keep their places and the remove buttons their rows.
void FirstArticleSheet::removeRow(QGridLayout *grid, QList<QList<QLineEdit *>> &rows, int index)
{
    // Checks the index carried by the button against the list it is given.
    if (index < 0 || index >= rows.size())
        return;
    // Hides every widget in the row's grid line, the remove button included; the grid row is index
    // + 1 because row 0 holds the headings.
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QLayoutItem *item = grid->itemAtPosition(index + 1, c); item && item->widget())
            item->widget()->hide();
    }
    // Emptied edits make the row blank, so facts() leaves it out; the entry stays in rows, so
    // materialRowCount and testRowCount still count it.
    for (QLineEdit *edit : std::as_const(rows[index]))
        edit->clear();
}

FirstArticle FirstArticleSheet::facts() const
{
    // Every value is trimmed, so a field of spaces counts as empty.
    const auto text = [](const QLineEdit *edit) { return edit->text().trimmed(); };
    // Starting from the record the sheet was opened with keeps any of its fields that the sheet
    // does not show.
    FirstArticle fa = m_original;
    fa.serialNumber = text(m_serialNumber);
    fa.reportNumber = text(m_reportNumber);
    fa.purchaseOrder = text(m_purchaseOrder);
    fa.supplierCode = text(m_supplierCode);
    fa.processReference = text(m_processReference);
    fa.additionalChanges = text(m_additionalChanges);
    // Only the second buttons are kept; the first ones are their alternatives in the exclusive
    // groups.
    fa.kind = m_assembly->isChecked() ? FirstArticle::Kind::assembly : FirstArticle::Kind::detail;
    fa.scope = m_partial->isChecked() ? FirstArticle::Scope::partial : FirstArticle::Scope::full;
    // The reason is kept while the scope is full, so switching back and forth loses nothing.
    fa.partialReason = text(m_partialReason);
    fa.materials.clear();
    // Every material row has six edits, made by addMaterialRow in materialColumns order, so
    // positions 0 to 5 exist; blank rows, removed ones among them, are skipped.
    for (const QList<QLineEdit *> &row : m_materials) {
        const FirstArticleMaterial m {text(row.at(0)), text(row.at(1)), text(row.at(2)),
            text(row.at(3)), text(row.at(4)), text(row.at(5))};
        if (!m.isBlank())
            fa.materials.append(m);
    }
    fa.tests.clear();
    // Test rows have two edits each, procedure then acceptance report; blank ones are skipped the
    // same way.
    for (const QList<QLineEdit *> &row : m_tests) {
        const FirstArticleTest t {text(row.at(0)), text(row.at(1))};
        if (!t.isBlank())
            fa.tests.append(t);
    }
    return fa;
}

} // namespace markora
