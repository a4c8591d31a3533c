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

# The two libraries parse their common Qt headers once (about 40 % of an interface source's
# compile time). A source must still include what it uses: the build with
# -DMARKORA_PRECOMPILED_HEADERS=OFF keeps that honest.
function(markora_precompile_headers target header)
    if(MARKORA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
    endif()
endfunction()

# Test programs are compiled without optimisation: the code they test is built optimised in
# the libraries, and their own sources compile about a third faster.
function(markora_fast_compile target)
    target_compile_options(${target} PRIVATE -O0)
endfunction()
