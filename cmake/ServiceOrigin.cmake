# Nothing that decides what the program trusts travels in the clear over a network: the account
# service (tokens) and the model host (the files the program loads and runs) are reached over
# https, or over plain http only on a loopback address (a server on this machine). An origin is a
# scheme, a host and an optional port, nothing more; the clients add their own paths.
function(vellis_require_private_origin variable service)
  set(origin "${${variable}}")
  set(port "(:[0-9]+)?")
  if(origin MATCHES "^https://[A-Za-z0-9.-]+${port}$" OR origin MATCHES "^https://\\[[0-9A-Fa-f:.]+\\]${port}$")
    return()
  endif()
  if(origin MATCHES "^http://(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])${port}$")
    return()
  endif()
  message(FATAL_ERROR "${variable} is \"${origin}\": ${service} must be reached over https, or over "
                      "http only on a loopback address (127.x.x.x, localhost, [::1]), given as an origin "
                      "without a path.")
endfunction()

# An Ed25519 public key is 32 bytes, written in Base64 as 43 characters and one "=".
function(vellis_require_signing_key variable)
  set(key "${${variable}}")
  if(NOT key MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "${variable} is \"${key}\": give the model publisher's Ed25519 public key "
                        "in Base64 (as scripts/model-host.sh prints it).")
  endif()
  string(LENGTH "${key}" length)
  # 43 characters carry 258 bits, so the last one holds 2 unused bits that Base64 leaves zero.
  if(NOT length EQUAL 44 OR NOT key MATCHES "[AEIMQUYcgkosw048]=$")
    message(FATAL_ERROR "${variable} is \"${key}\": an Ed25519 public key is 32 bytes, 44 characters "
                        "of Base64.")
  endif()
endfunction()

# As a script it checks one value, for the tests: cmake -DORIGIN=... -P ServiceOrigin.cmake, or
# cmake -DSIGNING_KEY=... -P ServiceOrigin.cmake.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(DEFINED SIGNING_KEY)
    vellis_require_signing_key(SIGNING_KEY)
  else()
    vellis_require_private_origin(ORIGIN "the service")
  endif()
endif()
