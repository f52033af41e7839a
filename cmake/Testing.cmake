# The tests' temporary folders (their databases, data roots and files) live
# in memory where the machine has a RAM disk: each database row of a test
# creates a whole schema, and on a busy disk the syncs of that, not the
# tests, took most of the suite's time. ZZ_TEST_TMPDIR overrides.
if(NOT DEFINED ZZ_TEST_TMPDIR)
  if(IS_DIRECTORY /dev/shm)
    set(ZZ_TEST_TMPDIR /dev/shm)
  else()
    set(ZZ_TEST_TMPDIR /tmp)
  endif()
endif()
set(ZZ_TEST_TMPDIR ${ZZ_TEST_TMPDIR} CACHE PATH "Where the tests make their temporary folders")

# zz_add_test(<name> SOURCES <files...> LIBS <libs...> [LABELS <labels...>])
# One Qt Test executable registered with CTest, locale and platform pinned.
function(zz_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # The database harness is compiled once, into zz_dbharness, not into
  # every test that names it.
  set(sources)
  set(harness OFF)
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    if(path STREQUAL "${PROJECT_SOURCE_DIR}/data/tests/dbharness.cpp")
      set(harness ON)
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  if(harness)
    target_link_libraries(${name} PRIVATE zz_dbharness)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZZ_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    ZZ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  # Qt 6.4's test watchdog can miss the end of one data row and the start of
  # the next when they follow each other quickly on a busy machine; its five
  # minutes then run on across the rows, and a function of many short
  # database rows is aborted as if one row hung. CTest's time-out judges a
  # hang; the watchdog, set just inside it, still prints the stacks.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=Europe/Stockholm;TMPDIR=${ZZ_TEST_TMPDIR};QTEST_FUNCTION_TIMEOUT=570000"
    TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# zz_test_timeout(<test> <seconds>): a longer time-out for a test of
# zz_add_test, its watchdog moved with it.
function(zz_test_timeout name seconds)
  math(EXPR watchdog "(${seconds} - 30) * 1000")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${watchdog}")
endfunction()

# zz_test_server(<name> <timeout> [start args...])
# A private server for the tests, started once per ctest run by
# scripts/<name>-test-server into ${PROJECT_BINARY_DIR}/test-servers/<name>,
# where it leaves its connection file.
function(zz_test_server name timeout)
  set(script ${PROJECT_SOURCE_DIR}/scripts/${name}-test-server)
  set(dir ${PROJECT_BINARY_DIR}/test-servers/${name})
  add_test(NAME server_${name}_start COMMAND ${script} start ${dir} ${ARGN})
  set_tests_properties(server_${name}_start PROPERTIES FIXTURES_SETUP ${name} TIMEOUT ${timeout})
  add_test(NAME server_${name}_stop COMMAND ${script} stop ${dir})
  set_tests_properties(server_${name}_stop PROPERTIES FIXTURES_CLEANUP ${name})
endfunction()

# zz_uses_server(<test> <name> [TAKE_TURNS] [LABELS <labels...>] [ENVIRONMENT <entries...>])
# The test gets the server's connection file in ZZ_<NAME>_CONNECTION. Tests of
# a server whose state a test changes (failure modes, restarts, one mail or
# PDF folder) take turns.
function(zz_uses_server test name)
  cmake_parse_arguments(S "TAKE_TURNS" "" "LABELS;ENVIRONMENT" ${ARGN})
  string(TOUPPER ${name} upper)
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${name})
  if(S_TAKE_TURNS)
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ${name})
  endif()
  if(S_LABELS)
    set_property(TEST ${test} APPEND PROPERTY LABELS ${S_LABELS})
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "ZZ_${upper}_CONNECTION=${PROJECT_BINARY_DIR}/test-servers/${name}/connection" ${S_ENVIRONMENT})
endfunction()

# MariaDB and OpenLDAP (with the users of data/tests/data/directory.ldif)
# serve many tests at once.
zz_test_server(mariadb 120)
function(zz_requires_mariadb name)
  zz_uses_server(${name} mariadb LABELS db mariadb)
endfunction()

zz_test_server(slapd 120 ${PROJECT_SOURCE_DIR}/data/tests/data/directory.ldif)
function(zz_requires_slapd name)
  zz_uses_server(${name} slapd LABELS ldap)
endfunction()

# A private CUPS scheduler with cups-pdf queues; CUPS_SERVER points at its socket.
zz_test_server(cups 120)
function(zz_requires_cups name)
  zz_uses_server(${name} cups TAKE_TURNS LABELS print
    ENVIRONMENT "CUPS_SERVER=${PROJECT_BINARY_DIR}/test-servers/cups/cups.sock")
endfunction()

# The test visitor web service (HTTPS with a test CA); "url TAB cafile".
zz_test_server(visitorservice 60)
function(zz_requires_visitorservice name)
  zz_uses_server(${name} visitorservice TAKE_TURNS)
endfunction()

# The guest Wi-Fi controllers' stand-in (access/tests/wificontrollers.py) over
# HTTPS; "url TAB cafile TAB user TAB password".
zz_test_server(wificontrollers 60)
function(zz_requires_wificontrollers name)
  zz_uses_server(${name} wificontrollers TAKE_TURNS)
endfunction()

# The Wi-Fi controllers reached over SSH (access/tests/wifisshcontrollers.py,
# python3-paramiko); "wlcport TAB arubaport TAB controlport TAB user TAB password".
zz_test_server(wifissh 60)
function(zz_requires_wifissh name)
  zz_uses_server(${name} wifissh TAKE_TURNS)
endfunction()

# A private SMTP server (python3-aiosmtpd) with a test CA made on the spot;
# its ports, login, CA file and mail folder. Some tests restart it.
zz_test_server(smtp 120)
function(zz_requires_smtp name)
  zz_uses_server(${name} smtp TAKE_TURNS LABELS smtp
    ENVIRONMENT "ZZ_SMTP_SCRIPT=${PROJECT_SOURCE_DIR}/scripts/smtp-test-server")
endfunction()

# The project configures as another one's subproject.
add_test(NAME builds_as_a_subproject
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-subproject ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/subproject-check
          ${CMAKE_GENERATOR})
set_tests_properties(builds_as_a_subproject PROPERTIES TIMEOUT 300)
