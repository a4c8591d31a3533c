# Fonts are copied from the installed Debian font packages into the build tree and embedded
# as Qt resources, so the program never depends on what the user's system has.
set(MARKORA_FONT_FILES
    /usr/share/fonts/opentype/inter/Inter-Regular.otf
    /usr/share/fonts/opentype/inter/Inter-Medium.otf
    /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
    /usr/share/fonts/opentype/inter/Inter-Bold.otf
    /usr/share/fonts/opentype/inter/Inter-ExtraBold.otf
    /usr/share/fonts/opentype/inter/Inter-Black.otf
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Italic.ttf
    /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
set(MARKORA_ICON_CODEPOINTS_SCSS
    /usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss)

# The report writers live in the core and print in Roboto, so the core carries those files;
# they land under the same :/fonts folder as the interface's fonts.
set(MARKORA_REPORT_FONT_FILES
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf)

# Copies font files into the build tree; out_var receives the copies.
function(markora_copy_fonts out_var)
    set(copies)
    foreach(font ${ARGN})
        if(NOT EXISTS ${font})
            message(FATAL_ERROR "Font file ${font} is missing: run scripts/setup.sh")
        endif()
        get_filename_component(name ${font} NAME)
        configure_file(${font} ${CMAKE_BINARY_DIR}/embedded/fonts/${name} COPYONLY)
        list(APPEND copies ${CMAKE_BINARY_DIR}/embedded/fonts/${name})
    endforeach()
    set(${out_var} ${copies} PARENT_SCOPE)
endfunction()

function(markora_add_report_font_resources target)
    markora_copy_fonts(resources ${MARKORA_REPORT_FONT_FILES})
    qt_add_resources(${target} markora_report_fonts PREFIX /fonts
        BASE ${CMAKE_BINARY_DIR}/embedded/fonts FILES ${resources})
endfunction()

function(markora_add_font_resources target)
    set(out_dir ${CMAKE_BINARY_DIR}/embedded)
    markora_copy_fonts(resources ${MARKORA_FONT_FILES})
    # The icon names map one to one to code points; the table comes from the icon font package.
    file(STRINGS ${MARKORA_ICON_CODEPOINTS_SCSS} lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,")
    set(table "")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\": ([0-9a-f]+),.*" "\\1 \\2" entry "${line}")
        string(APPEND table "${entry}\n")
    endforeach()
    file(WRITE ${out_dir}/fonts/material_icons.codepoints.tmp "${table}")
    configure_file(${out_dir}/fonts/material_icons.codepoints.tmp
                   ${out_dir}/fonts/material_icons.codepoints COPYONLY)
    list(APPEND resources ${out_dir}/fonts/material_icons.codepoints)
    qt_add_resources(${target} markora_fonts PREFIX /fonts BASE ${out_dir}/fonts FILES ${resources})
endfunction()
