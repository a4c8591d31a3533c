#pragma once

#include "main/app_export.h"
#include "models/balloon.h"
#include "models/inspection_data.h"
#include "services/inspection/inspection_edit_fields.h"
#include "widgets/inspection/date_picker.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace markora {

class InspectionChip;
class GdtSymbolIcon;

// The editor of the selected balloon's inspection record: dimensions with the quick-fix
// palette, feature and GD&T, notes, traceability, calibration, sign-offs, NCR number and photo
// evidence. Typing in the main fields stores them at once without a message; "Save Changes"
// stores the whole record and confirms. The fields are filled when another balloon is given,
// never from an update of the balloon already shown, so a save writes what the panel shows.
class MARKORA_APP_EXPORT BalloonPropertiesPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BalloonPropertiesPanel)

public:
    enum class Field {
        nominal,
        tolerancePlus,
        toleranceMinus,
        upperLimit,
        lowerLimit,
        description,
        method,
        instrument,
        specReference,
        datumReference,
        inspector,
        serialNumber,
        lotNumber,
        ncrNumber,
    };

    struct Callbacks
    {
        // Deletes the shown balloon (the viewer clears the selection and reports it).
        std::function<void()> onDelete;
        // Stores a changed record; returns once it is stored, throws when storing fails.
        // The keystrokes of one typed field carry the same non-empty runKey: together they
        // are one step of the drawing's history.
        std::function<void(const InspectionData &record, const QString &runKey)> onInspection;
        // Ctrl+Z and Ctrl+Y (Ctrl+Shift+Z) in the panel's fields: the drawing's history, not
        // the field's own.
        std::function<void()> onUndo;
        std::function<void()> onRedo;
    };
    // Asks for an image file; "" when the user cancels.
    using PhotoPicker = std::function<QString(QWidget *parent)>;
    // Opens a file with the system's default application.
    using PhotoOpener = std::function<void(const QString &path)>;

    explicit BalloonPropertiesPanel(QWidget *parent = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    void setDatePicker(DatePicker picker) { m_datePicker = std::move(picker); }
    void setPhotoPicker(PhotoPicker picker) { m_photoPicker = std::move(picker); }
    void setPhotoOpener(PhotoOpener opener) { m_photoOpener = std::move(opener); }

    void setBalloon(const std::optional<Balloon> &balloon);
    const std::optional<Balloon> &balloon() const { return m_balloon; }

    QLineEdit *field(Field field) const { return m_fields.value(field); }
    QPlainTextEdit *notesField() const { return m_notes; }
    // The editor's scroll area; it holds the editor once a balloon has been shown.
    QScrollArea *scrollArea() const { return m_scroll; }

    // The silent save of the main fields (every keystroke, every quick fix).
    void autoSaveSilently();
    // Puts the limits back where the tolerances say (older records whose limits disagree).
    void fixLimits();
    // Stores the status the measurements give as the result.
    void acceptMeasuredStatus();
    // "Save Changes": the whole record, then the toast.
    void save();

    // The palette and the controls, as their taps run them.
    void applyToleranceChip(double plus, double minus);
    void applyBasic();
    void applyRef();
    void applyIsoFit();
    void insertSymbol(const QString &prefix);
    void autoRecalculate();
    void chooseGdtSymbol(GdtSymbol symbol);
    bool isGdtEnabled() const { return m_gdtEnabled; }
    void setGdtEnabled(bool on);
    void chooseCriticality(Criticality criticality);
    void toggleSignOff(int which);
    bool signOff(int which) const;
    void generateNcrNumber();
    void attachPhoto();
    void removePhoto();
    void openPhoto();
    QString photoPath() const { return m_photoPath.value_or(QString()); }
    void pickInspectionDate();
    void pickCalibrationDue();
    std::optional<QDateTime> inspectionDate() const { return m_inspectedAt; }
    std::optional<QDateTime> calibrationDue() const { return m_calibrationDue; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEditor();
    void ensureEditor();
    QWidget *section(const QString &title);
    QLineEdit *makeField(Field field, const QString &hint, bool saves);
    QWidget *labelled(const QString &label, QWidget *field);
    // Shows the balloon's record; after a change made elsewhere, `was` is the record shown
    // before, and only the fields that change touched are written.
    void fill(const std::optional<InspectionData> &was = std::nullopt);
    // Asks for a date, holds it and runs the full save.
    void pickInto(std::optional<QDateTime> &held);
    void refreshStoredLooks();
    void refreshGdt();
    void refreshDates();
    void refreshSignOffs();
    void refreshPhoto();
    std::optional<GdtSymbol> knownSymbol() const;
    InspectionData baseRecord() const;
    InspectionData withSilentValues(InspectionData record) const;
    bool store(const InspectionData &record, const QString &runKey = {});
    // A keystroke in a field: the limits or tolerances follow, then the silent save.
    void typed(Field field);
    void refreshChecks();
    inspection::InspectionEditFields editFields() const;
    // Writes the fixed fields back and saves silently.
    void applyEditFields(const inspection::InspectionEditFields &fields);
    void applyTheme();

    Callbacks m_callbacks;
    // The record the fields show or last stored; a list holding another one was changed
    // elsewhere (an undo, the table) and the fields are filled again.
    std::optional<InspectionData> m_shownRecord;
    quint64 m_typingRun = 0;
    QWidget *m_staleLimits = nullptr;
    QWidget *m_measuredRow = nullptr;
    QLabel *m_measuredLabel = nullptr;
    InspectionChip *m_acceptMeasured = nullptr;
    DatePicker m_datePicker;
    PhotoPicker m_photoPicker;
    PhotoOpener m_photoOpener;

    std::optional<Balloon> m_balloon;
    std::optional<QDateTime> m_inspectedAt;
    std::optional<QDateTime> m_calibrationDue;
    std::optional<QString> m_photoPath;
    bool m_signOffs[3] = {false, false, false};
    bool m_gdtEnabled = false;

    QStackedLayout *m_pages = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_numberBadge = nullptr;
    QMap<Field, QLineEdit *> m_fields;
    QPlainTextEdit *m_notes = nullptr;
    QAbstractButton *m_gdtSwitch = nullptr;
    QWidget *m_gdtBlock = nullptr;
    QWidget *m_gdtCard = nullptr;
    GdtSymbolIcon *m_gdtIcon = nullptr;
    QLabel *m_gdtName = nullptr;
    QLabel *m_gdtCategory = nullptr;
    QLabel *m_gdtTag = nullptr;
    QComboBox *m_gdtType = nullptr;
    QList<InspectionChip *> m_criticality;
    QList<QAbstractButton *> m_signOffButtons;
    QPushButton *m_inspectionDate = nullptr;
    QPushButton *m_calibrationDate = nullptr;
    QWidget *m_photoPreview = nullptr;
    QLabel *m_photoImage = nullptr;
    QLabel *m_photoName = nullptr;
    QPushButton *m_photoButton = nullptr;
};

} // namespace markora
