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
  if(NORVANE_FUZZ AND target IN_LIST NORVANE_FUZZING_COPIES)
    # Made at the end of the folder, once the library has all its sources and links.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL norvane_fuzzing_copy [[${target}]])")
  endif()
endfunction()

# The HTML engine's libFuzzer targets link copies of the libraries they run
# (NAME_fuzzing) built without the undefined-behaviour sanitizer's check of
# the dynamic type (vptr), the graphics library's copy also without
# coverage; the address sanitizer and the other checks stay. The dynamic
# type check guards every member call and downcast of the engine's
# polymorphic classes with a look-up in a small cache, and the coverage
# counts both outcomes of each: half of the edges a table run reached were
# these look-ups, hit or missed as the cache's past decided, and a quarter
# to a third of the run went to them and to the features they made. The graphics library
# serves them the font measuring alone, alike for every input. The tests and
# the other libFuzzer targets link the libraries themselves, with every
# check and all their coverage.
# Measured with main's build in turns, pinned, other builds on the 8 cores: the
# table's target 69,956 -> 37,766 counters, a seed's run 6,236 -> 3,279 edges;
# the same inputs replayed, s of CPU (loads of 25 to 45): table (3,175 inputs)
# 6.37/6.78/6.81 -> 4.58/4.75/5.43, section 1.14/1.25 -> 0.74/0.84, parser
# 2.45/2.59 -> 1.25/1.36, CSS 1.11/1.14 -> 0.88/0.96. Runs of 60 s from the
# seeds, both builds at once, one core each: at loads of 25 to 45, table
# 372/390/104/109/122 -> 489/484/151/144/109 runs/s, parser 274/138 -> 709/349;
# at loads of 6 to 11, on cores no other work shared, table 529/529 -> 607/741
# (575/569 -> 662/810 runs a CPU second), parser 810 -> 979, section 2050/934
# -> 1778/2175 (a section run's rate follows the sizes of the inputs it keeps:
# 185 to 375 bytes on average). Eight at once, the four targets of each build,
# unpinned, at loads of 11 to 15: table 271 -> 311, parser 267 -> 480, CSS 606
# -> 735, section 973 -> 1126. The table's runs gain less than its replays: the
# copies' runs keep larger inputs (25 to 31 -> 30 to 34 bytes on average), more
# cells a run. The corpora replayed by main's build: table cov
# 6344/6326/6337/6346/6336/6323 before, 6336/6330/6317/6328/6334/6309 after (the
# edges of the engine's own code, counted by the copies: 3,343 to 3,348 before
# and after); parser 15513/14000/16685 -> 16009/14773/15853; section
# 3705/3723/3704 -> 3720/3693/3722; CSS 4441/2941/2651 -> 4103/4284/4462 (its
# 60 s runs reach either about 2,900 or 4,400). Without the class library's
# coverage too the table's target took 2 to 5 % less, but the CSS target's
# guidance through the class library's number readers would go.
set(NORVANE_FUZZING_COPIES frame graphics html_input html_css html_pictures html_layout html_parser)
set(NORVANE_FUZZING_UNTRACED graphics)
function(norvane_fuzzing_copy library)
  set(copy ${library}_fuzzing)
  get_target_property(sources ${library} SOURCES)
  get_target_property(links ${library} LINK_LIBRARIES)
  add_library(${copy} STATIC ${sources})
  norvane_batches(${copy})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    set_property(TARGET ${copy} APPEND PROPERTY ${property} $<TARGET_PROPERTY:${library},${property}>)
  endforeach()
  target_include_directories(${copy} INTERFACE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${copy} PRIVATE -fno-sanitize=vptr)
  if(library IN_LIST NORVANE_FUZZING_UNTRACED)
    target_compile_options(${copy} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  foreach(link IN LISTS links)
    if(link IN_LIST NORVANE_FUZZING_COPIES)
      set(link ${link}_fuzzing)
    endif()
    target_link_libraries(${copy} PUBLIC ${link})
  endforeach()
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

# System libraries that only some features call are loaded at the first call
# into them instead of when the program starts, so that a program that never
# uses the feature keeps them (and the libraries they load) out of its
# memory. For each, a delay-load import library of the same name is made from
# the toolchain's import library, in a folder the linker searches before the
# toolchain's own: every target that links the library by name gets it.
# Only functions can be loaded this way; data that a library exports stays
# out of it.
function(norvane_delay_load_imports)
  set(folder ${PROJECT_BINARY_DIR}/delay-load)
  file(MAKE_DIRECTORY ${folder})
  foreach(dll IN LISTS ARGN)
    find_library(import_library_${dll} NAMES lib${dll}.a NO_CACHE REQUIRED)
    execute_process(COMMAND ${CMAKE_NM} ${import_library_${dll}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # The functions are the thunks (code symbols); data has an import address only.
    string(REGEX MATCHALL "[^\n]* T [A-Za-z0-9_@?$]+" thunks "${symbols}")
    list(TRANSFORM thunks REPLACE ".* T " "")
    list(REMOVE_DUPLICATES thunks)
    list(JOIN thunks "\n" exports)
    file(WRITE ${folder}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${folder}/${dll}.def --dllname ${dll}.dll
                            --output-delaylib ${folder}/lib${dll}.a COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  link_directories(BEFORE ${folder})
endfunction()

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  # GDI+, accessibility, OLE automation, the multimedia timers and sounds,
  # HTTP (the update check) and the desktop window manager.
  norvane_delay_load_imports(gdiplus oleacc oleaut32 winhttp winmm dwmapi)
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
    # Indirect calls are not traced: libFuzzer keeps what the tracing records
    # (caller and callee) only for -use_value_profile, which the runs do not
    # ask for, and the engine's virtual calls each paid for a call into it.
    add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize-coverage=indirect-calls)
  endif()
endif()
