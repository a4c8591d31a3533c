#pragma once

#include <QString>

namespace markora {

// The question an import asks: which drawing file to bring in. The interface layer answers it
// with the system file dialog; tests answer it directly.
class DrawingFileDialog
{
public:
    virtual ~DrawingFileDialog() = default;

    // One picked file (pdf, png, jpg or jpeg), or an empty string when the user cancelled.
    virtual QString openDrawingFile() = 0;
};

} // namespace markora
