#include "widgets/project_detail/system_drawing_file_dialog.h"

#include <QFileDialog>

namespace markora {

QString SystemDrawingFileDialog::openDrawingFile()
{
    // Both cases: some platform dialogs match the patterns case-sensitively.
    return QFileDialog::getOpenFileName(m_parent, QStringLiteral("Import Drawing"), QString(),
        QStringLiteral("Drawings (*.pdf *.png *.jpg *.jpeg *.PDF *.PNG *.JPG *.JPEG)"));
}

} // namespace markora
