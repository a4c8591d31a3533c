/*
 * Keeps each reader as a static built once, listing the glyph reader first when the build has it.
 */
#include "services/recognition/text_layer_reader.h"

#include "services/recognition/poppler_qt_text_reader.h"
#ifdef MARKORA_POPPLER_CORE_TEXT
#include "services/recognition/poppler_core_text_reader.h"
#endif

namespace markora {

QList<const TextLayerReader *> TextLayerReader::available()
{
    static const PopplerQtTextReader wordBoxes;
#ifdef MARKORA_POPPLER_CORE_TEXT
    static const PopplerCoreTextReader glyphs;
    return {&glyphs, &wordBoxes};
#else
    return {&wordBoxes};
#endif
}

const TextLayerReader &TextLayerReader::preferred()
{
    // Never empty: the word box reader is always listed.
    return *available().constFirst();
}

} // namespace markora
