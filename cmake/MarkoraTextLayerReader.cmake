# Which reader of PDF text layers the build gets. The glyph reader uses Poppler's core
# interface (libpoppler-private-dev), which has no stable API: it is built only where the
# library's version lies in the range it was written and tested for and its headers are
# installed. Everywhere else, and with MARKORA_PUBLIC_TEXT_READER, the text layer is read
# from the word boxes of the public poppler-qt6 interface, and nothing links the core library.
#
# Sets MARKORA_POPPLER_CORE_TEXT (ON or OFF) and, when ON, the imported target PkgConfig::POPPLER.
set(MARKORA_POPPLER_CORE_MIN 22.12)
set(MARKORA_POPPLER_CORE_BELOW 24.0)
set(MARKORA_POPPLER_CORE_HEADERS
    GfxFont.h GfxState.h GlobalParams.h OutputDev.h PDFDoc.h goo/GooString.h)

set(MARKORA_POPPLER_CORE_TEXT OFF)
set(reason "MARKORA_PUBLIC_TEXT_READER is ON")
if(NOT MARKORA_PUBLIC_TEXT_READER)
    pkg_check_modules(POPPLER QUIET IMPORTED_TARGET poppler)
    if(NOT POPPLER_FOUND)
        set(reason "no pkg-config module poppler")
    elseif(POPPLER_VERSION VERSION_LESS MARKORA_POPPLER_CORE_MIN
            OR NOT POPPLER_VERSION VERSION_LESS MARKORA_POPPLER_CORE_BELOW)
        set(reason "Poppler ${POPPLER_VERSION} is outside the range the glyph reader was written for (${MARKORA_POPPLER_CORE_MIN} up to ${MARKORA_POPPLER_CORE_BELOW})")
    else()
        set(missing)
        foreach(header ${MARKORA_POPPLER_CORE_HEADERS})
            set(here FALSE)
            foreach(dir ${POPPLER_INCLUDE_DIRS})
                if(EXISTS ${dir}/${header})
                    set(here TRUE)
                endif()
            endforeach()
            if(NOT here)
                list(APPEND missing ${header})
            endif()
        endforeach()
        if(missing)
            list(JOIN missing ", " missing)
            set(reason "Poppler's core headers are missing (${missing}; libpoppler-private-dev)")
        else()
            set(MARKORA_POPPLER_CORE_TEXT ON)
        endif()
    endif()
endif()

if(MARKORA_POPPLER_CORE_TEXT)
    message(STATUS "PDF text layer: glyph reader on Poppler's core interface ${POPPLER_VERSION}")
else()
    message(STATUS "PDF text layer: word-box reader on poppler-qt6 (${reason})")
endif()
unset(reason)
