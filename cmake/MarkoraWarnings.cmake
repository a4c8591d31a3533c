# One interface target carries the warning set and the Qt defines every target shares.
add_library(markora_options INTERFACE)
target_compile_options(markora_options INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor)
if(MARKORA_WERROR)
    target_compile_options(markora_options INTERFACE -Werror)
endif()
target_compile_definitions(markora_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS
    MARKORA_VERSION="${PROJECT_VERSION}")
