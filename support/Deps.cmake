target_link_libraries(support PUBLIC tinfo)

# The target triple this build is configured for: the build host's own.
# x86-64 Linux gives x86_64-unknown-linux-gnu, a darwin host its kernel
# release.
set(oxil_arch "${CMAKE_HOST_SYSTEM_PROCESSOR}")
if(oxil_arch STREQUAL "AMD64")
  set(oxil_arch "x86_64")
endif()
string(TOLOWER "${CMAKE_HOST_SYSTEM_NAME}" oxil_system)
if(oxil_system STREQUAL "linux")
  set(oxil_triple "${oxil_arch}-unknown-linux-gnu")
elseif(oxil_system STREQUAL "darwin")
  set(oxil_triple "${oxil_arch}-apple-darwin${CMAKE_HOST_SYSTEM_VERSION}")
else()
  set(oxil_triple "${oxil_arch}-unknown-${oxil_system}")
endif()
target_compile_definitions(support PRIVATE
                           OXIL_DEFAULT_TARGET_TRIPLE="${oxil_triple}")

# Crash backtraces name functions through dladdr, which only sees symbols
# in the dynamic table: export the program's own.
target_link_options(support PUBLIC -rdynamic)
