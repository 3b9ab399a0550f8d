# Installation (program, desktop entry, icons) and the Debian package.
include(GNUInstallDirs)

# The 128 px icon is the program's own picture, rendered at build time.
add_executable(quorin_render_icon ${CMAKE_CURRENT_LIST_DIR}/render_icon.cpp)
target_link_libraries(quorin_render_icon PRIVATE quorin_core)
set(QUORIN_ICON_PNG ${CMAKE_BINARY_DIR}/resources/quorin.png)
add_custom_command(
  OUTPUT ${QUORIN_ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:quorin_render_icon> ${QUORIN_ICON_PNG} 128
  DEPENDS quorin_render_icon
  COMMENT "Rendering the 128 px program icon")
add_custom_target(quorin_icon ALL DEPENDS ${QUORIN_ICON_PNG})

install(FILES ${CMAKE_SOURCE_DIR}/src/resources/quorin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/src/resources/quorin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QUORIN_ICON_PNG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorin)
set(CPACK_PACKAGE_VENDOR "Mirtel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mirtel Quorin, a media player built round a playlist")
set(CPACK_PACKAGE_DESCRIPTION
    "A small transport window plays audio, video and MIDI files one after another from a playlist.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorin developers <quorin@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries come from dpkg-shlibdeps; what is loaded at run time is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libmpv and FluidSynth are opened at run time, so dpkg-shlibdeps cannot see
# them: name the packages that hold the libraries this build was made against.
set(QUORIN_RUNTIME_PACKAGES "")
foreach(library QUORIN_MPV_SONAME QUORIN_FLUIDSYNTH_SONAME)
  get_filename_component(dir "${${library}_PATH}" DIRECTORY)
  execute_process(COMMAND dpkg-query -S "${dir}/${${library}}" OUTPUT_VARIABLE owner ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^([^:]+):.*" "\\1" owner "${owner}")
  if(owner)
    list(APPEND QUORIN_RUNTIME_PACKAGES "${owner}")
  endif()
endforeach()
list(REMOVE_DUPLICATES QUORIN_RUNTIME_PACKAGES)
if(NOT QUORIN_RUNTIME_PACKAGES)
  set(QUORIN_RUNTIME_PACKAGES libmpv2 libfluidsynth3)
endif()
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${QUORIN_RUNTIME_PACKAGES}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, libasound2-plugins")
include(CPack)
