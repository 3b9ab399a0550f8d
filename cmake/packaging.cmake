# SPDX-License-Identifier: GPL-3.0-or-later
# Installation (program, desktop entry, icons) and the Debian package.
include(GNUInstallDirs)

# The icon theme's sizes, rendered from the SVG at build time.
find_program(QUORIN_RSVG_CONVERT rsvg-convert REQUIRED)
set(QUORIN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QUORIN_ICON_SVG ${CMAKE_SOURCE_DIR}/src/resources/quorin.svg)
set(quorin_icons "")
foreach(size ${QUORIN_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/resources/icons/${size}x${size}/quorin.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources/icons/${size}x${size}
    COMMAND ${QUORIN_RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${QUORIN_ICON_SVG}
    DEPENDS ${QUORIN_ICON_SVG}
    COMMENT "Rendering the ${size} px program icon")
  list(APPEND quorin_icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quorin_icon ALL DEPENDS ${quorin_icons})

# Build folders configured before the project had an address keep the old
# placeholder in their cache.
if(QUORIN_PACKAGE_MAINTAINER MATCHES "@example\\.org>$")
  unset(QUORIN_PACKAGE_MAINTAINER CACHE)
endif()
set(QUORIN_PACKAGE_MAINTAINER "Mirtel Quorin developers <${QUORIN_CONTACT}>" CACHE STRING
    "The package's maintainer, as the Debian control field takes it")

# What a Debian package carries beside the program: the .qrl type, the manual
# page, AppStream metadata, the copyright and the changelog (gzipped without
# a time stamp, so that builds are reproducible).
set(quorin_resources ${CMAKE_SOURCE_DIR}/src/resources)
set(quorin_generated ${CMAKE_BINARY_DIR}/resources)
configure_file(${quorin_resources}/${QUORIN_APP_ID}.metainfo.xml ${quorin_generated}/${QUORIN_APP_ID}.metainfo.xml @ONLY)
configure_file(${quorin_resources}/copyright ${quorin_generated}/copyright @ONLY)
configure_file(${quorin_resources}/changelog ${quorin_generated}/changelog @ONLY)
configure_file(${quorin_resources}/quorin.1 ${quorin_generated}/quorin.1 @ONLY)
foreach(name changelog quorin.1)
  add_custom_command(
    OUTPUT ${quorin_generated}/${name}.gz
    COMMAND gzip -9 -n -c ${quorin_generated}/${name} > ${quorin_generated}/${name}.gz
    DEPENDS ${quorin_generated}/${name}
    COMMENT "Compressing ${name}")
endforeach()
add_custom_target(quorin_package_files ALL DEPENDS ${quorin_generated}/changelog.gz ${quorin_generated}/quorin.1.gz)

install(FILES ${quorin_resources}/quorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${quorin_resources}/quorin-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quorin.xml)
install(FILES ${quorin_generated}/${QUORIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${quorin_generated}/quorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${quorin_generated}/copyright ${quorin_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${QUORIN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorin)
set(CPACK_PACKAGE_VENDOR "Mirtel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mirtel Quorin, a media player built round a playlist")
set(CPACK_PACKAGE_DESCRIPTION
    "A small transport window plays audio, video and MIDI files one after another\nfrom a playlist of .qrl files; WinAmp lists can be read.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORIN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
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
