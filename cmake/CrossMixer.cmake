# SDL2_mixer for a cross build. Debian's libsdl2-mixer-dev cannot be installed
# for arm64 (its fluidsynth development dependency is broken there), but the
# runtime library installs, and SDL_mixer.h is the same file on every
# architecture. So the target's .pc file is used when it exists; otherwise the
# host's header goes with the target's runtime library, found by its soname.
pkg_check_modules(SDL2_MIXER QUIET IMPORTED_TARGET SDL2_mixer)
if(NOT SDL2_MIXER_FOUND)
  find_library(GE_SDL2_MIXER_RUNTIME NAMES libSDL2_mixer-2.0.so.0
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} NO_DEFAULT_PATH)
  find_path(GE_SDL2_MIXER_HEADER_DIR SDL_mixer.h PATHS /usr/include/SDL2 NO_DEFAULT_PATH)
  if(NOT GE_SDL2_MIXER_RUNTIME OR NOT GE_SDL2_MIXER_HEADER_DIR)
    message(FATAL_ERROR "SDL2_mixer: need libSDL2_mixer-2.0.so.0 in /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} "
                        "(libsdl2-mixer-2.0-0:<arch>) and /usr/include/SDL2/SDL_mixer.h (the host's libsdl2-mixer-dev)")
  endif()
  message(STATUS "SDL2_mixer: ${GE_SDL2_MIXER_RUNTIME} with the header in ${GE_SDL2_MIXER_HEADER_DIR}")
  add_library(PkgConfig::SDL2_MIXER SHARED IMPORTED)
  set_target_properties(PkgConfig::SDL2_MIXER PROPERTIES
    IMPORTED_LOCATION ${GE_SDL2_MIXER_RUNTIME}
    IMPORTED_NO_SONAME FALSE
    INTERFACE_INCLUDE_DIRECTORIES ${GE_SDL2_MIXER_HEADER_DIR}
    INTERFACE_LINK_LIBRARIES PkgConfig::SDL2)
endif()
