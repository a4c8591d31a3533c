#pragma once

#include "main/app_export.h"

#include "models/detected_feature.h"

#include <QDialog>
#include <QList>
#include <QSet>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace markora {

class ProposalPreview;

// Shows what recognition found before anything is placed: the user ticks, edits or removes
// features, then places the ticked ones. Works on its own copy of the list; ticking goes by
// balloon number, so two items with one number tick together.
//
// Given the page, it shows where the current item sits on it, and the view follows the
// current item. It opens beside the drawing rather than over its middle, and the keyboard
// walks the list: Up and Down move, Space keeps or drops, Delete removes, F2 edits.
class MARKORA_APP_EXPORT AiResultDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiResultDialog)

public:
    explicit AiResultDialog(QList<DetectedFeature> features, QWidget *parent = nullptr);

    const QList<DetectedFeature> &items() const { return m_items; }
    const QSet<int> &selectedIds() const { return m_selectedIds; }
    // The ticked items in list order, with their edits.
    QList<DetectedFeature> acceptedFeatures() const;
    // What the reader wants the inspector to know about the list (a reading stopped at its
    // time budget), shown above it.
    void setNotes(const QStringList &notes);
    // The page image the features' positions refer to.
    void setPage(const QImage &page);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // Colours of a criticality in the list: number disc, badge text, badge background.
    struct CriticalityColors
    {
        QRgb disc;
        QRgb badgeText;
        QRgb badgeBackground;
    };
    static CriticalityColors colorsFor(const QString &criticality);
    static QString badgeText(const QString &criticality);

    void toggleItem(int index);
    void removeItem(int index);
    void toggleAll();
    void replaceItem(int index, const DetectedFeature &feature);
    // Opens the edit dialog for the item at `index`; its result replaces the item.
    void editItem(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool allSelected() const;
    void showCurrent(bool takeFocus);
    bool handleKey(int key);
    qsizetype selectedCount() const;
    void rebuild();
    QWidget *buildCard(int index);

    QList<DetectedFeature> m_items;
    QSet<int> m_selectedIds;
    QLabel *m_title;
    QLabel *m_chip;
    QPushButton *m_selectAll;
    QLabel *m_hint;
    QLabel *m_notes;
    ProposalPreview *m_preview;
    int m_current = 0;
    bool m_placed = false;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_footer;
    QPushButton *m_place;
};

} // namespace markora
