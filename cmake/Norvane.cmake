# Build rules shared by every folder of the project.

# Warnings (and, when asked, errors) for the project's own targets only.
function(norvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${NORVANE_WERROR}>:-Werror>)
endfunction()

# A target's sources compiled in batches of eight (a unity build): the
# standard and system headers, and the inline code they bring, are compiled
# once a batch instead of once a file, which takes about a third of the
# processor time. Names a source defines for itself alone (an anonymous
# namespace, a static function) are shared by its batch, so two sources of
# one target do not define the same one.
function(norvane_batches target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# One static library per folder, its sources compiled in batches.
function(norvane_library target)
  add_library(${target} STATIC ${ARGN})
  norvane_batches(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  norvane_warnings(${target})
endfunction()

# A Windows executable keeps its debug information in a file beside it
# (NAME.exe.debug, named in the image's .gnu_debuglink), as a release does.
# Wine reads every section of an image when it loads it: a 40 MB test
# program with its DWARF sections took about 1 s to start, the stripped one
# 0.4 s, and the debug sections were half of the idle program's working set.
function(norvane_split_debug target)
  if(WIN32)
    set(exe $<TARGET_FILE:${target}>)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${exe} ${exe}.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${exe}.debug ${exe}
      VERBATIM)
  endif()
endfunction()

# A libFuzzer target of the portable code (the native build, clang), its sources
# compiled in batches: norvane_fuzz_target(name SOURCES... LIBS...).
function(norvane_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  norvane_warnings(${name})
  norvane_batches(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
else()
  # Off only for measuring speed (bench/).
  option(NORVANE_SANITIZERS "Build the native code with the address and undefined-behaviour sanitizers" ON)
  if(NORVANE_SANITIZERS)
    set(NORVANE_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${NORVANE_SANITIZE})
    add_link_options(${NORVANE_SANITIZE})
  endif()
  if(NORVANE_FUZZ)
    # Coverage for libFuzzer everywhere; each fuzz target links its driver.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
