# whisper.cpp and llama.cpp, unpacked by scripts/fetch-model-libraries.sh, built as static CPU-only
# libraries on one ggml. Both trees carry a ggml with the same symbols; linking two copies would
# mix them silently, so llama.cpp's ggml is added first and both libraries skip their own.
set(VELLIS_LLAMA_SOURCE_DIR ${PROJECT_SOURCE_DIR}/third_party/llama.cpp)
set(VELLIS_WHISPER_SOURCE_DIR ${PROJECT_SOURCE_DIR}/third_party/whisper.cpp)
foreach(tree IN ITEMS ${VELLIS_LLAMA_SOURCE_DIR} ${VELLIS_WHISPER_SOURCE_DIR})
  if(NOT EXISTS ${tree}/CMakeLists.txt)
    message(FATAL_ERROR "${tree} is missing: run scripts/fetch-model-libraries.sh "
                        "(scripts/build.sh runs it)")
  endif()
endforeach()

block()
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)  # the libraries' options take the values set here
  set(BUILD_SHARED_LIBS OFF)
  set(CMAKE_AUTOMOC OFF)
  # The build runs on other machines than the one it was made on. The native build also crashes in
  # ggml's AMX path for quantized models, and the portable x86-64-v3 one is no slower.
  set(GGML_NATIVE OFF)
  foreach(feature IN ITEMS SSE42 AVX AVX2 FMA F16C BMI2)
    set(GGML_${feature} ON)
  endforeach()
  foreach(feature IN ITEMS AVX512 AVX512_VBMI AVX512_VNNI AVX512_BF16 AVX_VNNI AMX_TILE AMX_INT8 AMX_BF16)
    set(GGML_${feature} OFF)
  endforeach()
  set(GGML_OPENMP ON)
  set(GGML_LLAMAFILE ON)  # as llama.cpp's own build has it: faster matrix products on the CPU
  foreach(backend IN ITEMS CUDA VULKAN METAL OPENCL BLAS HIP MUSA SYCL RPC CANN WEBGPU)
    set(GGML_${backend} OFF)
  endforeach()
  set(GGML_CCACHE OFF)  # the project's compiler launcher already is ccache
  set(GGML_ALL_WARNINGS OFF)
  set(GGML_BUILD_TESTS OFF)
  set(GGML_BUILD_EXAMPLES OFF)
  set(LLAMA_ALL_WARNINGS OFF)
  set(LLAMA_BUILD_COMMON OFF)
  set(LLAMA_BUILD_TESTS OFF)
  set(LLAMA_BUILD_TOOLS OFF)
  set(LLAMA_BUILD_EXAMPLES OFF)
  set(LLAMA_BUILD_SERVER OFF)
  set(LLAMA_BUILD_APP OFF)
  set(LLAMA_OPENSSL OFF)
  set(WHISPER_ALL_WARNINGS OFF)
  set(WHISPER_BUILD_TESTS OFF)
  set(WHISPER_BUILD_EXAMPLES OFF)
  set(WHISPER_BUILD_SERVER OFF)
  set(WHISPER_CURL OFF)
  set(WHISPER_SDL2 OFF)

  # Only what the program links is built.
  add_subdirectory(${VELLIS_LLAMA_SOURCE_DIR}/ggml ${CMAKE_BINARY_DIR}/third_party/ggml EXCLUDE_FROM_ALL)
  add_subdirectory(${VELLIS_LLAMA_SOURCE_DIR} ${CMAKE_BINARY_DIR}/third_party/llama.cpp EXCLUDE_FROM_ALL)
  add_subdirectory(${VELLIS_WHISPER_SOURCE_DIR} ${CMAKE_BINARY_DIR}/third_party/whisper.cpp EXCLUDE_FROM_ALL)
endblock()

# Optimised like the libraries' own release builds, without debug information, which would only
# swell every test executable that links them. Their use of library parts that C++20 deprecates is
# theirs to change.
foreach(target IN ITEMS ggml ggml-base ggml-cpu llama whisper)
  target_compile_options(${target} PRIVATE -O3 -g0 -Wno-deprecated-declarations)
endforeach()
