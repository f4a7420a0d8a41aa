# The configure step's rules for the service settings: each accepted origin or signing key passes
# the check, each refused one fails it, and a real configure with a refused account-service or
# model-host origin stops before building.
cmake_minimum_required(VERSION 3.25)

function(check_value setting value expected_status)
  execute_process(COMMAND ${CMAKE_COMMAND} "-D${setting}=${value}" -P ${MODULE}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(expected_status EQUAL 0 AND NOT status EQUAL 0)
    message(FATAL_ERROR "${setting} \"${value}\" was refused")
  elseif(NOT expected_status EQUAL 0 AND status EQUAL 0)
    message(FATAL_ERROR "${setting} \"${value}\" was accepted")
  endif()
endfunction()
function(check_origin origin expected_status)
  check_value(ORIGIN "${origin}" ${expected_status})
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

# An Ed25519 public key: 32 bytes of Base64, whose last character leaves the two spare bits zero.
foreach(key IN ITEMS "Xbj68RaCRb4lndbdVFndb3N9qCp3MzZoKo/9K5qiTEo=" "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")
  check_value(SIGNING_KEY "${key}" 0)
endforeach()
foreach(key IN ITEMS "Xbj68RaCRb4lndbdVFndb3N9qCp3MzZoKo/9K5qiTEp=" "Xbj68RaCRb4lndbdVFndb3N9qCp3MzZoKo/9K5qiTE=="
                     "Xbj68RaCRb4lndbdVFndb3N9qCp3MzZoKo/9K5qiTEo" "not a key" "")
  check_value(SIGNING_KEY "${key}" 1)
endforeach()

foreach(setting IN ITEMS VELLIS_ACCOUNT_BASE_URL VELLIS_MODEL_HOST_URL)
  file(REMOVE_RECURSE ${WORK_DIR})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
                          "-D${setting}=http://vellis.example.com"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  file(REMOVE_RECURSE ${WORK_DIR})
  if(status EQUAL 0 OR NOT errors MATCHES "${setting}")
    message(FATAL_ERROR "configuring with ${setting} over http off loopback did not stop: ${errors}")
  endif()
endforeach()
