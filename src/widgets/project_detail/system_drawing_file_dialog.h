#pragma once

#include "services/drawings/drawing_file_dialog.h"

#include <QPointer>
#include <QWidget>

namespace markora {

// The import question asked with the system's file-open dialog.
class SystemDrawingFileDialog final : public DrawingFileDialog
{
public:
    explicit SystemDrawingFileDialog(QWidget *parent)
        : m_parent(parent)
    {
    }

    QString openDrawingFile() override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace markora
