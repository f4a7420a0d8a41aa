# The application's artwork, drawn as SVG under assets/icon and rendered to PNG at build time:
# the icon in the sizes desktops look up, the splash image (264 logical pixels, rendered at twice
# that for high-density screens) and the icon the window and the now-playing display show. The
# PNGs go into the program as resources below :/assets/icon/ and into the icon theme on install.
find_program(VELLIS_RSVG_CONVERT rsvg-convert)
if(NOT VELLIS_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the application's artwork: install librsvg2-bin "
                      "(scripts/install-deps.sh does)")
endif()

# The name desktops know the program by: its desktop entry, icon, metainfo and window class.
set(VELLIS_APP_ID "app.vellis.Vellis")
set(VELLIS_ICON_SIZES 16 24 32 48 64 128 256 512)
set(VELLIS_ARTWORK_DIR ${CMAKE_BINARY_DIR}/artwork)
file(MAKE_DIRECTORY ${VELLIS_ARTWORK_DIR}/resources)

# Renders `svg` (below assets/icon) as a `size` x `size` PNG at `output`.
function(_vellis_render_png svg size output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VELLIS_RSVG_CONVERT} --width ${size} --height ${size} --format png
            --output ${output} ${PROJECT_SOURCE_DIR}/assets/icon/${svg}
    DEPENDS ${PROJECT_SOURCE_DIR}/assets/icon/${svg}
    COMMENT "Rendering ${svg} at ${size} px"
    VERBATIM)
endfunction()

# Every size but the largest is named after its size; the largest is the icon itself, which the
# now-playing display shows as its artwork.
set(VELLIS_ICON_FILES)
foreach(size IN LISTS VELLIS_ICON_SIZES)
  # The three smallest sizes have drawings of their own, with fewer bars laid on whole pixels so
  # they stay sharp and apart; scaled down, the large drawing's bars blur into each other.
  if(EXISTS ${PROJECT_SOURCE_DIR}/assets/icon/vellis_icon_${size}.svg)
    set(svg vellis_icon_${size}.svg)
  else()
    set(svg vellis_icon.svg)
  endif()
  if(size EQUAL 512)
    set(png ${VELLIS_ARTWORK_DIR}/resources/vellis_icon.png)
  else()
    set(png ${VELLIS_ARTWORK_DIR}/resources/vellis_icon_${size}.png)
  endif()
  _vellis_render_png(${svg} ${size} ${png})
  list(APPEND VELLIS_ICON_FILES ${png})
endforeach()
set(splash ${VELLIS_ARTWORK_DIR}/resources/vellis_splash.png)
_vellis_render_png(vellis_splash.svg 528 ${splash})

# Linked into the interface kit, so the program and every test program that shows a window carry
# them; the object files are linked whole, so no resource is dropped by the linker.
qt_add_resources(vellis_kit vellis_artwork
  PREFIX /assets/icon
  BASE ${VELLIS_ARTWORK_DIR}/resources
  FILES ${VELLIS_ICON_FILES} ${splash})
target_compile_definitions(vellis_kit PRIVATE VELLIS_APP_ID="${VELLIS_APP_ID}")
