/*
 * Exports the symbols when the library is built and imports them everywhere else.
 */
#pragma once

#include <QtGlobal>

#if defined(MARKORA_APP_BUILDING)
#define MARKORA_APP_EXPORT Q_DECL_EXPORT
#else
#define MARKORA_APP_EXPORT Q_DECL_IMPORT
#endif
