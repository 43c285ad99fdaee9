# Checks every project include of the sources under ROOT against the layer table LAYERS
# (cmake/layers.txt): cmake -DROOT=<tree> -DLAYERS=<table> -P LayerCheck.cmake
# Prints every include that runs against the table and fails if there is one.
if(NOT ROOT OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<tree> -DLAYERS=<table> -P LayerCheck.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
tallivo_read_layers(${LAYERS} _order)

file(GLOB_RECURSE _files RELATIVE ${ROOT}
  ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
  ${ROOT}/shared/*.h ${ROOT}/shared/*.cpp ${ROOT}/widgets/*.h ${ROOT}/widgets/*.cpp)
list(SORT _files)

set(_problems "")
foreach(_file ${_files})
  get_filename_component(_from ${_file} DIRECTORY)
  list(FIND _order ${_from} _from_index)
  if(_from_index LESS 0)
    list(APPEND _problems "${_file}: its folder ${_from} is not in the layer table")
    continue()
  endif()
  file(STRINGS ${ROOT}/${_file} _includes
    REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|platform|shared|widgets)/[^\"]*\"")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" _header "${_line}")
    get_filename_component(_to ${_header} DIRECTORY)
    if(_to STREQUAL _from)
      continue()
    endif()
    list(FIND _order ${_to} _to_index)
    if(_to_index LESS 0)
      list(APPEND _problems "${_file}: includes ${_header}, whose folder is not in the layer table")
    elseif(_to_index GREATER _from_index)
      list(APPEND _problems "${_file}: includes ${_header}, but ${_to} is a layer above ${_from}")
    elseif(DEFINED _only_${_from_index})
      set(_allowed FALSE)
      foreach(_ok ${_only_${_from_index}})
        if(_to STREQUAL _ok OR _to MATCHES "^${_ok}/")
          set(_allowed TRUE)
        endif()
      endforeach()
      if(NOT _allowed)
        list(APPEND _problems
          "${_file}: includes ${_header}, but ${_from} may include only ${_only_${_from_index}}")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH _files _count)
if(_problems)
  list(LENGTH _problems _n)
  list(JOIN _problems "\n  " _text)
  message(FATAL_ERROR "layer check: ${_n} include(s) against ${LAYERS}:\n  ${_text}")
endif()
message(STATUS "layer check: ${_count} files keep the layers")
