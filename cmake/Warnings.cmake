add_library(ge_warnings INTERFACE)
target_compile_options(ge_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
# g++ 12 at -O2 reports -Wrestrict inside std::string's own inserts (its
# char_traits copy), for code that only builds or appends strings: a false
# positive of that release which buries real warnings in optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(ge_warnings INTERFACE -Wno-restrict)
endif()

# ge_module(<target> [INCLUDE dir] DEPS <public deps>...): one static library from
# every .cpp below the calling folder. A folder with no sources yet becomes an
# interface library so that the layers above it still configure. A module's
# `jni/` and `web/` subfolders are the two platforms' backends of the same
# interface: a build takes the one of its platform and leaves the other out.
function(ge_module target)
  cmake_parse_arguments(M "" "INCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(GE_WEB)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/jni/")
  else()
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/web/")
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ge_warnings)
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
    set(scope INTERFACE)
  endif()
  if(M_INCLUDE)
    target_include_directories(${target} ${scope} ${M_INCLUDE})
  endif()
endfunction()
