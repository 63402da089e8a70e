# Windows programs' tests under Wine. One prefix inside the build, made once; its own server is kept up
# for the tests and ended after them. Wine stays quiet and needs no display. The host's locale is
# pinned, since Wine maps file names through it, and every test runs a second time on a Traditional
# Chinese Windows (code page 950), from a locale compiled into the build.
find_program(TAVRIN_WINEBOOT wineboot REQUIRED)
find_program(TAVRIN_WINESERVER wineserver REQUIRED)
find_program(TAVRIN_LOCALEDEF localedef REQUIRED)
set(TAVRIN_WINE_PREFIX ${PROJECT_BINARY_DIR}/wineprefix)
set(TAVRIN_WINE_LOCALES ${PROJECT_BINARY_DIR}/locale)
file(MAKE_DIRECTORY ${TAVRIN_WINE_LOCALES})

function(tavrin_wine_environment name locale)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "WINEPREFIX=${TAVRIN_WINE_PREFIX};WINEDEBUG=-all;LOCPATH=${TAVRIN_WINE_LOCALES};LC_ALL=${locale};TAVRIN_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
endfunction()

# A server kept up between the tests saves each of them Wine's start-up (about 3 s). It starts first
# (one left from an interrupted run is ended), then the prefix is made or its services started; all
# of these outlive the step, so they write to a log, not to CTest's pipe.
add_test(NAME wine.prefix COMMAND sh -c "exec >'${TAVRIN_WINE_PREFIX}.log' 2>&1; mkdir -p '${TAVRIN_WINE_PREFIX}' \
  && { '${TAVRIN_WINESERVER}' -k; '${TAVRIN_WINESERVER}' -w; '${TAVRIN_WINESERVER}' -p; } \
  && if [ -f '${TAVRIN_WINE_PREFIX}/system.reg' ]; then '${TAVRIN_WINEBOOT}'; else '${TAVRIN_WINEBOOT}' -i; fi")
add_test(NAME wine.locale COMMAND ${TAVRIN_LOCALEDEF} -i zh_TW -f UTF-8 ${TAVRIN_WINE_LOCALES}/zh_TW.UTF-8)
add_test(NAME wine.stop COMMAND sh -c "'${TAVRIN_WINESERVER}' -k; '${TAVRIN_WINESERVER}' -w; true")
tavrin_wine_environment(wine.prefix C.UTF-8)
tavrin_wine_environment(wine.stop C.UTF-8)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.locale PROPERTIES FIXTURES_SETUP wine_cp950)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

# Gives an added test its Wine surroundings and adds its twin on code page 950 (`name`.cp950).
function(tavrin_under_wine name)
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  tavrin_wine_environment(${name} C.UTF-8)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  add_test(NAME ${name}.cp950 COMMAND ${ARGN})
  tavrin_wine_environment(${name}.cp950 zh_TW.UTF-8)
  set_tests_properties(${name}.cp950 PROPERTIES FIXTURES_REQUIRED "wine;wine_cp950" LABELS "${labels}")
  if(timeout)
    set_tests_properties(${name}.cp950 PROPERTIES TIMEOUT ${timeout})
  endif()
endfunction()
