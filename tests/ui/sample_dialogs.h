/*
 * Builds one dialog for each sample name, with fixed sample inputs and callbacks that do nothing,
 * so a test can open it without real projects or drawings. sampleDialogNames lists the names
 * makeSampleDialog accepts, and each of its 19 names has a branch there. An unknown name yields an
 * empty pointer.
 */
#pragma once

// Every dialog of the application, made by name with sample content, for the tests that walk
// them all (names for assistive technology, fitting a small screen).

#include "main/markora_app.h"
#include "providers/providers.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/gdt_reference_sheet.h"
#include "widgets/inspection/column_customizer_dialog.h"
#include "widgets/inspection/group_edit_dialog.h"
#include "widgets/inspection/plan_parameter_sheet.h"
#include "widgets/message_dialog.h"
#include "widgets/projects/create_project_dialog.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/recognition/ai_result_dialog.h"
#include "widgets/recognition/api_key_dialog.h"
#include "widgets/recognition/feature_edit_dialog.h"
#include "widgets/recognition/full_page_scan_dialog.h"
#include "widgets/recognition/scan_progress_dialog.h"
#include "widgets/revisions/new_revision_dialog.h"
#include "widgets/revisions/revision_history_dialog.h"
#include "widgets/theme_picker_dialog.h"
#include "widgets/viewer/annotation_text_dialog.h"
#include "widgets/viewer/keyboard_shortcuts_dialog.h"
#include "widgets/viewer/renumber_dialog.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <memory>

namespace markora::testing {

// The dialogs that need nothing but the application to open.
inline std::unique_ptr<QDialog> makeSampleDialog(
    const QString &dialog, MarkoraApp &app, QWidget *parent = nullptr)
{
    using namespace Qt::StringLiterals;
    // Names must match the spelling in sampleDialogNames exactly, spaces included; any other text
    // falls through to the empty result at the end.
    if (dialog == u"create")
        return std::make_unique<CreateProjectDialog>([](const Project &) {}, parent);
    if (dialog == u"settings")
        return std::make_unique<SettingsDialog>(u"Aerospace Dark"_s, parent);
    // Dereferences the application's current theme preset, so the app must have one before this
    // name is asked for.
    if (dialog == u"theme")
        return std::make_unique<ThemePickerDialog>(*app.themePreset(), parent);
    if (dialog == u"revisions") {
        Drawing drawing;
        drawing.name = u"Bracket"_s;
        // One default revision entry, so the history dialog has a row to show.
        drawing.revisions = {RevisionEntry {}};
        return std::make_unique<RevisionHistoryDialog>(
            drawing, [](const Drawing &) {}, parent);
    }
    if (dialog == u"message") {
        return std::make_unique<MessageDialog>(MessageDialog::Content {.title = u"Delete?"_s,
                                                   .text = u"Gone for good."_s,
                                                   .cancelText = u"Cancel"_s,
                                                   .confirmText = u"Delete"_s},
            parent);
    }
    if (dialog == u"pdf studio") {
        // Only the project and drawing names carry sample text; the two trailing inputs stay
        // value-initialised.
        return std::make_unique<PdfExportDialog>(
            PdfExportDialog::Inputs {
                Project {.name = u"Bracket"_s}, Drawing {.name = u"Sheet"_s}, {}, {}},
            parent);
    }
    if (dialog == u"renumber")
        return std::make_unique<RenumberDialog>(parent);
    if (dialog == u"annotation text")
        return std::make_unique<AnnotationTextDialog>(parent);
    if (dialog == u"full page scan")
        return std::make_unique<FullPageScanDialog>(parent);
    if (dialog == u"recognition key")
        return std::make_unique<ApiKeyDialog>(parent);
    if (dialog == u"columns")
        return std::make_unique<ColumnCustomizerDialog>(QSet<QString> {}, parent);
    if (dialog == u"group edit")
        return std::make_unique<GroupEditDialog>(3, parent);
    if (dialog == u"feature edit")
        return std::make_unique<FeatureEditDialog>(DetectedFeature {}, 1, parent);
    if (dialog == u"gdt sheet")
        return std::make_unique<GdtReferenceSheet>(parent);
    if (dialog == u"plan parameters") {
        // A balloon with an id, number 4 and default inspection data.
        return std::make_unique<PlanParameterSheet>(
            Balloon {.id = u"b1"_s, .number = 4, .inspectionData = InspectionData {}}, parent);
    }
    if (dialog == u"new revision")
        return std::make_unique<NewRevisionDialog>(parent);
    if (dialog == u"scan progress")
        return std::make_unique<ScanProgressDialog>(parent);
    if (dialog == u"recognition results") {
        DetectedFeature feature;
        feature.featureDescription = u"Ø10 H7"_s;
        // Two copies of one feature give the result list more than one row.
        return std::make_unique<AiResultDialog>(QList<DetectedFeature> {feature, feature}, parent);
    }
    // Takes the shortcuts from the application's providers, so these must exist when this name is
    // asked for.
    if (dialog == u"shortcuts")
        return std::make_unique<KeyboardShortcutsDialog>(
            app.providers()->shortcutsProvider(), parent);
    // Reached only by a name without a branch above.
    return {};
}

// The order tests walk the dialogs in; it need not follow the branch order above, as "shortcuts"
// shows.
inline const char *const sampleDialogNames[] = {"create", "settings", "theme", "revisions",
    "message", "shortcuts", "pdf studio", "renumber", "annotation text", "full page scan",
    "recognition key", "columns", "group edit", "feature edit", "gdt sheet", "plan parameters",
    "new revision", "scan progress", "recognition results"};

} // namespace markora::testing
