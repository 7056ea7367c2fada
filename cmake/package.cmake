# `make package`: a Debian package of the install tree (cmake/install.cmake), built by CPack.
# Its Depends come from the shared libraries the programs link (dpkg-shlibdeps), plus what the
# programs need at run time without linking it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pictora team")
set(CPACK_PACKAGE_CONTACT "The Pictora team <pictora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch watermark tool: stamps text or a picture onto every image of a folder")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES /build.*/ /\\.git/)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PICTORA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins, the interface's faces, the opener and the standard CMYK profile are
# loaded or started, not linked, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk, xdg-utils, libgs-common")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-ukai, fonts-dejavu-core")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pictora lays a translucent overlay, a line of text in a chosen font and
colour or a picture, onto every image of a folder and writes the stamped
copies into another folder. The overlay goes at one of nine anchor cells, at
exact pixel coordinates, or tiled over the whole picture, optionally turned.
.
It reads BMP, JPEG, PNG, GIF, TIFF, ICO and WebP files and writes BMP, JPEG,
PNG, GIF, TIFF and WebP. The package holds the desktop window (pictora) and
the command-line stamper (pictora-cli), in Chinese and English.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
