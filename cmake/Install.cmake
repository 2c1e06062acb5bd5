# What `cmake --install` puts under the prefix:
#   bin/                    the tools
#   lib/chequesign/         the platform library and the class modules
#   include/chequesign/     the platform headers a host needs to create classes and call them
#   lib/pkgconfig/          chequesign.pc
#   share/man/man1/         the tools' manual pages
# Everything finds the platform library through its RUNPATH, relative to itself, so an installed
# tree works wherever it is put and needs no LD_LIBRARY_PATH.

set(CHEQUESIGN_VERSION ${PROJECT_VERSION})
set(CHEQUESIGN_LIBDIR lib/chequesign)
# The prefix the platform uses when CHEQUESIGN_PREFIX is unset; empty means ~/.chequesign.
# scripts/package sets it to the system-wide prefix the Debian package registers its classes in.
set(CHEQUESIGN_DEFAULT_PREFIX "" CACHE STRING "Prefix directory used when CHEQUESIGN_PREFIX is unset (empty: ~/.chequesign)")
if(CHEQUESIGN_DEFAULT_PREFIX)
  set_source_files_properties(platform/registry/prefix.cpp DIRECTORY ${CMAKE_SOURCE_DIR}/platform
    PROPERTIES COMPILE_DEFINITIONS "CHEQUESIGN_DEFAULT_PREFIX=\"${CHEQUESIGN_DEFAULT_PREFIX}\"")
endif()

set(CHEQUESIGN_TOOLS xmlsign reg regsvr comcall)
set(CHEQUESIGN_MODULES signer Signing xmldom Base64Lib KeyFileSigner CommonDialog)
# The window backend, which the platform library loads from its own folder.
set(CHEQUESIGN_PLATFORM_MODULES)
if(TARGET chequesign_ui_gui)
  list(APPEND CHEQUESIGN_PLATFORM_MODULES chequesign_ui_gui)
endif()

# What is installed is built with the search path it is installed with. CMake would otherwise
# leave room in the build tree's path for its install-time edit by ending it with ":", an empty
# entry that searches the current folder. The tools' path holds ../lib as well, where the build
# tree keeps the platform library; the install cuts it back to the installed folder.
set(CHEQUESIGN_TOOLS_RPATH "\$ORIGIN/../${CHEQUESIGN_LIBDIR}")
set_target_properties(${CHEQUESIGN_TOOLS} PROPERTIES BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "${CHEQUESIGN_TOOLS_RPATH};\$ORIGIN/../lib")
set_target_properties(chequesign_platform ${CHEQUESIGN_MODULES} ${CHEQUESIGN_PLATFORM_MODULES}
  PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "\$ORIGIN")

install(TARGETS ${CHEQUESIGN_TOOLS} RUNTIME DESTINATION bin)
foreach(tool IN LISTS CHEQUESIGN_TOOLS)
  install(CODE "
    set(tool \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${tool}\")
    file(READ_ELF \"\${tool}\" RUNPATH runpath)
    if(runpath STREQUAL \"${CHEQUESIGN_TOOLS_RPATH}:\$ORIGIN/../lib\")
      file(RPATH_CHANGE FILE \"\${tool}\" OLD_RPATH \"\${runpath}\" NEW_RPATH \"${CHEQUESIGN_TOOLS_RPATH}\")
    endif()")
endforeach()
install(TARGETS chequesign_platform LIBRARY DESTINATION ${CHEQUESIGN_LIBDIR})
install(TARGETS ${CHEQUESIGN_MODULES} ${CHEQUESIGN_PLATFORM_MODULES} LIBRARY DESTINATION ${CHEQUESIGN_LIBDIR})

# The headers keep their folders, since they include each other as "platform/<layer>/<name>.h".
# The window backend's headers are its own business.
install(DIRECTORY platform/ DESTINATION include/chequesign/platform FILES_MATCHING PATTERN "*.h"
  PATTERN gui EXCLUDE)

configure_file(${CMAKE_CURRENT_LIST_DIR}/chequesign.pc.in ${CMAKE_BINARY_DIR}/chequesign.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/chequesign.pc DESTINATION lib/pkgconfig)

# Manual pages are written in man format (man/*.1) and compressed at build time, as Debian keeps them.
file(GLOB CHEQUESIGN_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(CHEQUESIGN_MAN_PAGES)
foreach(page ${CHEQUESIGN_MAN_SOURCES})
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  list(APPEND CHEQUESIGN_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${CHEQUESIGN_MAN_PAGES})
install(FILES ${CHEQUESIGN_MAN_PAGES} DESTINATION share/man/man1)
