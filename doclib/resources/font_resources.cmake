# The library's font resources, made at build time from published data as Debian ships it:
#   Ghostscript's encoding vectors (libgs-common), the Adobe Glyph List (aglfn) and the AFM metrics
#   of the URW base-35 fonts (fonts-urw-base35). make_font_resources.py writes them as one source
#   of dorrick_core; font_data.h declares its tables. Included from doclib/CMakeLists.txt, so that
#   the generated source is made in the folder of the target that builds it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB _gs_init /usr/share/ghostscript/*/Resource/Init/gs_std_e.ps)
if(_gs_init)
  list(SORT _gs_init)
  list(GET _gs_init -1 _gs_std)
  get_filename_component(_gs_default ${_gs_std} DIRECTORY)
else()
  set(_gs_default "")
endif()
set(DORRICK_ENCODINGS_DIR ${_gs_default} CACHE PATH "Folder of Ghostscript's gs_*_e.ps encoding vectors")
set(DORRICK_AGL_DIR /usr/share/aglfn CACHE PATH "Folder of the Adobe Glyph List (glyphlist.txt)")
set(DORRICK_AFM_DIR /usr/share/fonts/type1/urw-base35 CACHE PATH "Folder of the URW base-35 AFM files")

foreach(_need DORRICK_ENCODINGS_DIR/gs_std_e.ps DORRICK_AGL_DIR/glyphlist.txt DORRICK_AFM_DIR/NimbusSans-Regular.afm)
  string(REPLACE "/" ";" _parts ${_need})
  list(GET _parts 0 _var)
  list(GET _parts 1 _file)
  if(NOT EXISTS "${${_var}}/${_file}")
    message(FATAL_ERROR "${_file} not found in ${_var} (${${_var}}): scripts/setup installs libgs10-common, aglfn and fonts-urw-base35")
  endif()
endforeach()

set(_generator ${CMAKE_CURRENT_LIST_DIR}/make_font_resources.py)
set(_output ${CMAKE_CURRENT_BINARY_DIR}/resources/font_resources.cpp)
file(GLOB _inputs ${DORRICK_ENCODINGS_DIR}/gs_*_e.ps ${DORRICK_ENCODINGS_DIR}/../Encoding/ExpertEncoding ${DORRICK_AGL_DIR}/*.txt ${DORRICK_AFM_DIR}/*.afm)
add_custom_command(OUTPUT ${_output}
  COMMAND Python3::Interpreter ${_generator} ${DORRICK_ENCODINGS_DIR} ${DORRICK_AGL_DIR} ${DORRICK_AFM_DIR} ${_output}
  DEPENDS ${_generator} ${_inputs}
  COMMENT "Making the font resources from the encoding vectors, the glyph list and the AFM files")
target_sources(dorrick_core PRIVATE ${_output})
