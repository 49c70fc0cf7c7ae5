# The browser build's outside libraries: static WebAssembly archives in one
# prefix (GE_WEB_PREFIX, made by scripts/web-prefix.sh from Debian's sources),
# under the same target names the native build gets from pkg-config and
# CMake's modules, so no module CMakeLists has to know which build it is in.
# Each is named by its full path: emcc maps some bare -l names (SDL2_mixer)
# to its own ports, which would download.
set(GE_WEB_PREFIX "" CACHE PATH "The prefix of the WebAssembly libraries")
if(NOT EXISTS "${GE_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "GE_WEB_PREFIX must name a whole library prefix (scripts/web-prefix.sh); got '${GE_WEB_PREFIX}'")
endif()

function(ge_web_library target)
  cmake_parse_arguments(L "" "" "ARCHIVES;INCLUDES;DEPS" ${ARGN})
  set(paths)
  foreach(archive ${L_ARCHIVES})
    set(path ${GE_WEB_PREFIX}/lib/lib${archive}.a)
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "the web prefix has no ${path}")
    endif()
    list(APPEND paths ${path})
  endforeach()
  list(GET paths 0 first)
  list(REMOVE_AT paths 0)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set(includes ${GE_WEB_PREFIX}/include)
  foreach(dir ${L_INCLUDES})
    list(APPEND includes ${GE_WEB_PREFIX}/include/${dir})
  endforeach()
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${first}
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${paths};${L_DEPS}")
endfunction()

ge_web_library(ZLIB::ZLIB ARCHIVES z)
ge_web_library(PNG::PNG ARCHIVES png16 DEPS ZLIB::ZLIB)
ge_web_library(PkgConfig::LIBDEFLATE ARCHIVES deflate)
ge_web_library(PkgConfig::SDL2 ARCHIVES SDL2 INCLUDES SDL2)
ge_web_library(PkgConfig::SDL2_IMAGE ARCHIVES SDL2_image INCLUDES SDL2 DEPS PkgConfig::SDL2 PNG::PNG)
ge_web_library(GeWeb::Freetype ARCHIVES freetype INCLUDES freetype2 DEPS ZLIB::ZLIB)
ge_web_library(PkgConfig::SDL2_TTF ARCHIVES SDL2_ttf INCLUDES SDL2 DEPS PkgConfig::SDL2 GeWeb::Freetype)
ge_web_library(PkgConfig::SDL2_MIXER ARCHIVES SDL2_mixer vorbisfile vorbis ogg INCLUDES SDL2 DEPS PkgConfig::SDL2)
ge_web_library(SQLite::SQLite3 ARCHIVES sqlite3)
ge_web_library(JsonCpp::JsonCpp ARCHIVES jsoncpp)
ge_web_library(pugixml::pugixml ARCHIVES pugixml)
# One thread: the engine's mutexes and condition variables are plain calls
# there, and nothing starts a thread (pictures decode on the main thread).
add_library(Threads::Threads INTERFACE IMPORTED)
set(GE_PLATFORM_LIBS "")
set(GE_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with Pillow for the asset generator")
