# Tokens never travel in the clear over a network: the account service's origin is https, or plain
# http only on a loopback address (a test server on this machine). An origin is a scheme, a host
# and an optional port, nothing more; the client adds its own paths.
function(vellis_require_private_origin variable)
  set(origin "${${variable}}")
  set(port "(:[0-9]+)?")
  if(origin MATCHES "^https://[A-Za-z0-9.-]+${port}$" OR origin MATCHES "^https://\\[[0-9A-Fa-f:.]+\\]${port}$")
    return()
  endif()
  if(origin MATCHES "^http://(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])${port}$")
    return()
  endif()
  message(FATAL_ERROR "${variable} is \"${origin}\": the account service must be reached over https, or over "
                      "http only on a loopback address (127.x.x.x, localhost, [::1]), given as an origin "
                      "without a path.")
endfunction()

# As a script (cmake -DORIGIN=... -P ServiceOrigin.cmake) it checks one origin, for the tests.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vellis_require_private_origin(ORIGIN)
endif()
