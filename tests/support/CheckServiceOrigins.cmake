# The configure step's rule for the account-service origin: each accepted origin passes the check,
# each refused one fails it, and a real configure with a refused origin stops before building.
cmake_minimum_required(VERSION 3.25)

function(check_origin origin expected_status)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DORIGIN=${origin}" -P ${MODULE}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(expected_status EQUAL 0 AND NOT status EQUAL 0)
    message(FATAL_ERROR "\"${origin}\" was refused")
  elseif(NOT expected_status EQUAL 0 AND status EQUAL 0)
    message(FATAL_ERROR "\"${origin}\" was accepted")
  endif()
endfunction()

set(accepted
  "https://api.vellis.app" "https://api.vellis.app:8443" "https://[2001:db8::1]"
  "http://127.0.0.1:8080" "http://127.1.2.3" "http://localhost:3000" "http://[::1]:80")
set(refused
  "http://api.vellis.app" "http://10.0.0.1:8080" "http://127.0.0.1.example.com" "http://localhost.example.com"
  "https://api.vellis.app/" "https://api.vellis.app/vellis" "https://user@api.vellis.app" "ftp://127.0.0.1"
  "api.vellis.app")
foreach(origin IN LISTS accepted)
  check_origin("${origin}" 0)
endforeach()
foreach(origin IN LISTS refused)
  check_origin("${origin}" 1)
endforeach()
check_origin("" 1)

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
                        "-DVELLIS_ACCOUNT_BASE_URL=http://api.vellis.app"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${WORK_DIR})
if(status EQUAL 0 OR NOT errors MATCHES "VELLIS_ACCOUNT_BASE_URL")
  message(FATAL_ERROR "configuring with an http origin off loopback did not stop: ${errors}")
endif()
