# The language catalogs: po/<code>.po compiled by msgfmt into
# <build>/lang/<code>.mo, which the game reads at run time (lang/Languages);
# installed into the data folder's lang/. A language is added with its .po
# file alone. RUMMY_LANG_RUNTIME_DIR, when set before, is the folder the
# program looks in when it is not installed (the browser build's preloaded
# folder); else the build's own lang/.
find_program(MSGFMT msgfmt)
if(NOT MSGFMT)
  message(FATAL_ERROR "msgfmt (the gettext package) is needed to compile the language catalogs")
endif()
file(GLOB RUMMY_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(RUMMY_CATALOGS)
foreach(po ${RUMMY_PO_FILES})
  get_filename_component(code ${po} NAME_WE)
  set(mo ${CMAKE_BINARY_DIR}/lang/${code}.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lang
    COMMAND ${MSGFMT} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${code} catalog"
    VERBATIM)
  list(APPEND RUMMY_CATALOGS ${mo})
endforeach()
add_custom_target(rummy_catalogs ALL DEPENDS ${RUMMY_CATALOGS})
if(NOT RUMMY_LANG_RUNTIME_DIR)
  set(RUMMY_LANG_RUNTIME_DIR ${CMAKE_BINARY_DIR}/lang)
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/lang/Languages.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             RUMMY_BUILD_LANG_DIR="${RUMMY_LANG_RUNTIME_DIR}")
