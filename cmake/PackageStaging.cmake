# Run by CPack while it stages the files of the Debian package
# (CPACK_INSTALL_SCRIPTS; the staging directory is DESTDIR, which file(INSTALL)
# puts before the package's prefix CPACK_PACKAGING_INSTALL_PREFIX): what the package alone carries beside
# the files `cmake --install` puts in place, that is lintian's overrides for
# the two remarks it makes in error about the program
# (data/daywell.lintian-overrides says why).
file(INSTALL "${CPACK_DAYWELL_LINTIAN_OVERRIDES}"
     DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides"
     RENAME daywell PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
