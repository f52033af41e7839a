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
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    ZZ_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    ZZ_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=Europe/Stockholm;TMPDIR=${ZZ_TEST_TMPDIR}"
    TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# A private MariaDB server for the database tests, started once per ctest run.
# Tests that call zz_requires_mariadb(<test>) find its connection details in
# ${CMAKE_BINARY_DIR}/test-servers/mariadb/connection.
set(ZZ_MARIADB_DIR ${CMAKE_BINARY_DIR}/test-servers/mariadb)
add_test(NAME server_mariadb_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/mariadb-test-server start ${ZZ_MARIADB_DIR})
set_tests_properties(server_mariadb_start PROPERTIES FIXTURES_SETUP mariadb TIMEOUT 120)
add_test(NAME server_mariadb_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/mariadb-test-server stop ${ZZ_MARIADB_DIR})
set_tests_properties(server_mariadb_stop PROPERTIES FIXTURES_CLEANUP mariadb)

function(zz_requires_mariadb name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED mariadb)
  set_property(TEST ${name} APPEND PROPERTY LABELS db mariadb)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZZ_MARIADB_CONNECTION=${ZZ_MARIADB_DIR}/connection")
endfunction()

# A private OpenLDAP server for the directory tests, started once per ctest
# run with the users of data/tests/data/directory.ldif. Tests that call
# zz_requires_slapd(<test>) find its details in ${ZZ_SLAPD_DIR}/connection.
set(ZZ_SLAPD_DIR ${CMAKE_BINARY_DIR}/test-servers/slapd)
add_test(NAME server_slapd_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/slapd-test-server start ${ZZ_SLAPD_DIR}
  ${CMAKE_SOURCE_DIR}/data/tests/data/directory.ldif)
set_tests_properties(server_slapd_start PROPERTIES FIXTURES_SETUP slapd TIMEOUT 120)
add_test(NAME server_slapd_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/slapd-test-server stop ${ZZ_SLAPD_DIR})
set_tests_properties(server_slapd_stop PROPERTIES FIXTURES_CLEANUP slapd)

function(zz_requires_slapd name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED slapd)
  set_property(TEST ${name} APPEND PROPERTY LABELS ldap)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZZ_SLAPD_CONNECTION=${ZZ_SLAPD_DIR}/connection")
endfunction()

# A private CUPS scheduler with one cups-pdf queue, started once per ctest
# run. Tests that call zz_requires_cups(<test>) get CUPS_SERVER pointing at
# its socket and find the queue and PDF folder in ${ZZ_CUPS_DIR}/connection.
set(ZZ_CUPS_DIR ${CMAKE_BINARY_DIR}/test-servers/cups)
add_test(NAME server_cups_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/cups-test-server start ${ZZ_CUPS_DIR})
set_tests_properties(server_cups_start PROPERTIES FIXTURES_SETUP cups TIMEOUT 120)
add_test(NAME server_cups_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/cups-test-server stop ${ZZ_CUPS_DIR})
set_tests_properties(server_cups_stop PROPERTIES FIXTURES_CLEANUP cups)

function(zz_requires_cups name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED cups)
  # One queue and one PDF folder: its tests take turns.
  set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK cups)
  set_property(TEST ${name} APPEND PROPERTY LABELS print)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "CUPS_SERVER=${ZZ_CUPS_DIR}/cups.sock" "ZZ_CUPS_CONNECTION=${ZZ_CUPS_DIR}/connection")
endfunction()

# The test visitor web service (HTTPS with a test CA), started once per ctest
# run. Tests that call zz_requires_visitorservice(<test>) find "url TAB cafile"
# in ${ZZ_VISITORSERVICE_DIR}/connection.
set(ZZ_VISITORSERVICE_DIR ${CMAKE_BINARY_DIR}/test-servers/visitorservice)
add_test(NAME server_visitorservice_start
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/visitorservice-test-server start ${ZZ_VISITORSERVICE_DIR})
set_tests_properties(server_visitorservice_start PROPERTIES FIXTURES_SETUP visitorservice TIMEOUT 60)
add_test(NAME server_visitorservice_stop
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/visitorservice-test-server stop ${ZZ_VISITORSERVICE_DIR})
set_tests_properties(server_visitorservice_stop PROPERTIES FIXTURES_CLEANUP visitorservice)

function(zz_requires_visitorservice name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED visitorservice)
  # One service with one set of users, cards and failure modes: its tests take turns.
  set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK visitorservice)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZZ_VISITORSERVICE_CONNECTION=${ZZ_VISITORSERVICE_DIR}/connection")
endfunction()

# The guest Wi-Fi controllers' stand-in (access/tests/wificontrollers.py)
# over HTTPS, once per ctest run. Tests that call zz_requires_wificontrollers
# find "url TAB cafile TAB user TAB password" in its connection file.
set(ZZ_WIFICONTROLLERS_DIR ${CMAKE_BINARY_DIR}/test-servers/wificontrollers)
add_test(NAME server_wificontrollers_start
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wificontrollers-test-server start ${ZZ_WIFICONTROLLERS_DIR})
set_tests_properties(server_wificontrollers_start PROPERTIES FIXTURES_SETUP wificontrollers TIMEOUT 60)
add_test(NAME server_wificontrollers_stop
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wificontrollers-test-server stop ${ZZ_WIFICONTROLLERS_DIR})
set_tests_properties(server_wificontrollers_stop PROPERTIES FIXTURES_CLEANUP wificontrollers)

function(zz_requires_wificontrollers name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wificontrollers)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZZ_WIFICONTROLLERS_CONNECTION=${ZZ_WIFICONTROLLERS_DIR}/connection")
endfunction()

# A private SMTP server (python3-aiosmtpd) for the mail tests, started once
# per ctest run with a test CA made on the spot. Tests that call
# zz_requires_smtp(<test>) find its ports, login, CA file and mail folder in
# ${ZZ_SMTP_DIR}/connection.
set(ZZ_SMTP_DIR ${CMAKE_BINARY_DIR}/test-servers/smtp)
add_test(NAME server_smtp_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/smtp-test-server start ${ZZ_SMTP_DIR})
set_tests_properties(server_smtp_start PROPERTIES FIXTURES_SETUP smtp TIMEOUT 120)
add_test(NAME server_smtp_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/smtp-test-server stop ${ZZ_SMTP_DIR})
set_tests_properties(server_smtp_stop PROPERTIES FIXTURES_CLEANUP smtp)

function(zz_requires_smtp name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED smtp)
  # The server is stopped and restarted by some tests and its mail folder is read: its tests take turns.
  set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK smtp)
  set_property(TEST ${name} APPEND PROPERTY LABELS smtp)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZZ_SMTP_CONNECTION=${ZZ_SMTP_DIR}/connection;ZZ_SMTP_SCRIPT=${CMAKE_SOURCE_DIR}/scripts/smtp-test-server")
endfunction()
