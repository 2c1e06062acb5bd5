# The Debian package, made by CPack from an installed tree under /usr (scripts/package). Its
# maintainer scripts register the classes in the system-wide prefix after installation (and point
# the control at p11-kit's proxy unless the administrator chose a module) and unregister them
# before removal.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chequesign)
set(CPACK_PACKAGE_VERSION ${CHEQUESIGN_VERSION})
set(CPACK_PACKAGE_CONTACT "chequesign maintainers <chequesign@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sign XML documents such as electronic cheques with a smart card or key file")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
# The libraries the binaries link come from dpkg-shlibdeps; the platform library is our own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "p11-kit-modules, softhsm2 | opensc")
# The post-install step names p11-kit's proxy by its path on this architecture (@CS_SYSTEM_LIBDIR@).
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_BINARY_DIR}/packaging/postinst @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_BINARY_DIR}/packaging/postinst
  ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
  ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
