# What a Windows user downloads, beside the build: the zip, the installer and a checksum file for
# both. Both packages hold the same staged files: the stripped program, its licence and the notices
# of the MinGW and GCC runtime parts linked into it. Included from win32/, where `tavrin` and its
# icon are defined.
find_program(TAVRIN_ZIP zip REQUIRED)
find_program(TAVRIN_MAKENSIS makensis REQUIRED)
find_program(TAVRIN_CONVERT convert REQUIRED)

set(windows_dist ${CMAKE_CURRENT_LIST_DIR})
set(stage ${CMAKE_CURRENT_BINARY_DIR}/stage)
set(staged ${stage}/tavrin.exe ${stage}/LICENSE.txt ${stage}/THIRD-PARTY-NOTICES.txt)
set(download_name ${PROJECT_BINARY_DIR}/Tavrin-${PROJECT_VERSION}-windows-x64)
set(TAVRIN_WINDOWS_ZIP ${download_name}.zip)
set(TAVRIN_WINDOWS_SETUP ${download_name}-setup.exe)
set(TAVRIN_WINDOWS_SUMS ${PROJECT_BINARY_DIR}/Tavrin-${PROJECT_VERSION}-SHA256SUMS.txt)

# Two builds of one commit give the same bytes. The staged files and the installer's picture, whose
# times the zip and the installer keep, carry the release's time (SOURCE_DATE_EPOCH when the build is
# given one, else the date of the latest entry of debian/changelog), and the staged files fixed modes,
# whatever the build's time and umask; the zip writes that time in UTC, not in the build's time zone,
# and the stripped program's header has it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(release_time $ENV{SOURCE_DATE_EPOCH})
else()
  set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
  execute_process(COMMAND ${TAVRIN_HOST_PYTHON} -c "import email.utils, re, sys
text = open(sys.argv[1], encoding='utf-8').read()
print(int(email.utils.parsedate_to_datetime(re.search(r'^ -- .*>  (.*)$', text, re.M)[1]).timestamp()))"
    ${changelog} OUTPUT_VARIABLE release_time OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endif()

add_custom_command(OUTPUT ${staged}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  # strip stamps the PE header with the time it runs, or with SOURCE_DATE_EPOCH.
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_time} ${CMAKE_STRIP} -o ${stage}/tavrin.exe
          $<TARGET_FILE:tavrin>
  COMMAND ${CMAKE_COMMAND} -DMODE=crlf -DIN=${PROJECT_SOURCE_DIR}/LICENSE -DOUT=${stage}/LICENSE.txt
          -P ${windows_dist}/files.cmake
  COMMAND ${CMAKE_COMMAND} -DMODE=crlf -DIN=${windows_dist}/THIRD-PARTY-NOTICES.txt
          -DOUT=${stage}/THIRD-PARTY-NOTICES.txt -P ${windows_dist}/files.cmake
  COMMAND chmod 0755 ${stage}/tavrin.exe
  COMMAND chmod 0644 ${stage}/LICENSE.txt ${stage}/THIRD-PARTY-NOTICES.txt
  COMMAND touch -d @${release_time} ${staged}
  DEPENDS tavrin ${PROJECT_SOURCE_DIR}/LICENSE ${windows_dist}/THIRD-PARTY-NOTICES.txt ${windows_dist}/files.cmake
  VERBATIM)

add_custom_command(OUTPUT ${TAVRIN_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TAVRIN_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${TAVRIN_ZIP} -q -j -X ${TAVRIN_WINDOWS_ZIP} ${staged}
  DEPENDS ${staged} VERBATIM)

# The welcome and finish pages' picture, at the size those pages are drawn at 96 dpi.
set(wizard_png ${CMAKE_CURRENT_BINARY_DIR}/pictures/wizard.png)
set(wizard_bmp ${CMAKE_CURRENT_BINARY_DIR}/pictures/wizard.bmp)
add_custom_command(OUTPUT ${wizard_bmp}
  COMMAND ${TAVRIN_RSVG} -w 164 -h 314 -o ${wizard_png} ${windows_dist}/wizard.svg
  COMMAND ${TAVRIN_CONVERT} ${wizard_png} -background white -flatten -type TrueColor BMP3:${wizard_bmp}
  # The installer carries it as a file, with its time.
  COMMAND touch -d @${release_time} ${wizard_bmp}
  BYPRODUCTS ${wizard_png}
  DEPENDS ${windows_dist}/wizard.svg VERBATIM)

# The licence page's box wraps lines itself; the licence's own line breaks would break its lines twice.
set(license_page ${CMAKE_CURRENT_BINARY_DIR}/installer/LICENSE.txt)
add_custom_command(OUTPUT ${license_page}
  COMMAND ${CMAKE_COMMAND} -DMODE=paragraphs -DIN=${PROJECT_SOURCE_DIR}/LICENSE -DOUT=${license_page}
          -P ${windows_dist}/files.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${windows_dist}/files.cmake VERBATIM)

# -WX: a warning (a missing file, an unused string) fails the build.
add_custom_command(OUTPUT ${TAVRIN_WINDOWS_SETUP}
  COMMAND ${TAVRIN_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage}
          -DICON=${TAVRIN_ICON} -DWIZARD_BITMAP=${wizard_bmp} -DLICENSE_PAGE=${license_page}
          -DOUTFILE=${TAVRIN_WINDOWS_SETUP} ${windows_dist}/tavrin.nsi
  DEPENDS ${staged} ${TAVRIN_ICON} ${wizard_bmp} ${license_page} ${windows_dist}/tavrin.nsi VERBATIM)

add_custom_command(OUTPUT ${TAVRIN_WINDOWS_SUMS}
  COMMAND ${CMAKE_COMMAND} -DMODE=sha256 -DOUT=${TAVRIN_WINDOWS_SUMS}
          "-DFILES=${TAVRIN_WINDOWS_ZIP}$<SEMICOLON>${TAVRIN_WINDOWS_SETUP}" -P ${windows_dist}/files.cmake
  DEPENDS ${TAVRIN_WINDOWS_ZIP} ${TAVRIN_WINDOWS_SETUP} ${windows_dist}/files.cmake VERBATIM)

add_custom_target(tavrin_downloads ALL DEPENDS ${TAVRIN_WINDOWS_ZIP} ${TAVRIN_WINDOWS_SETUP} ${TAVRIN_WINDOWS_SUMS})
# For the installer's test, which runs what was built.
set_target_properties(tavrin_downloads PROPERTIES SETUP_FILE ${TAVRIN_WINDOWS_SETUP} STAGE_DIR ${stage})
