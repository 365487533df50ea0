# Warnings for the project's own targets; third-party headers come in as system headers.
# GCC 12 reports false positives for std::optional and std::string at -O3
# (maybe-uninitialized, restrict); those two stay off for it.
function(brindlet_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-restrict)
  endif()
endfunction()
