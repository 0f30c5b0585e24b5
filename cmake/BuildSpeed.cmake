# What keeps a cold build of the whole tree affordable on a two-core machine:
# a fast linker, line-table debug information, precompiled third-party
# headers and unity batches. docs/building.md has the figures behind each.

# --- Linker ------------------------------------------------------------------
# Some sixty programs link the same static libraries; the default linker
# spends most of an incremental build on them.
include(CheckLinkerFlag)
option(GS_FAST_LINKER "Link with mold, else lld, when the machine has one" ON)
if(GS_FAST_LINKER)
  foreach(linker mold lld)
    check_linker_flag(CXX "-fuse-ld=${linker}" GS_LINKER_${linker})
    if(GS_LINKER_${linker})
      add_link_options(-fuse-ld=${linker})
      message(STATUS "Linking with ${linker}")
      break()
    endif()
  endforeach()
endif()

# --- Debug information -------------------------------------------------------
# Line tables are all that stack traces (error reports, sanitizer reports,
# gdb's backtrace) read; full information is for stepping in a debugger and
# costs compile time, link time and disk. -DGS_DEBUG_INFO=full brings it back.
set(GS_DEBUG_INFO lines CACHE STRING "Debug information: lines (-g1) or full (-g)")
set_property(CACHE GS_DEBUG_INFO PROPERTY STRINGS lines full)
if(GS_DEBUG_INFO STREQUAL "lines")
  foreach(config RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
  endforeach()
endif()

# --- Unity batches -----------------------------------------------------------
# Our libraries compile in batches of a few files: the heavy headers and the
# templates they instantiate are then compiled once per batch, not per file.
# Set per library (gs_unity below), never for the test programs, whose files
# each define main().
option(GS_UNITY "Compile the libraries in unity batches" ON)
set(GS_UNITY_BATCH 8 CACHE STRING "Files per unity batch")
# gs_unity(target [file...]): the files named keep their own translation unit
# (file-local names that clash with another file's).
function(gs_unity target)
  if(GS_UNITY)
    if(ARGN)
      set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GS_UNITY_BATCH})
    # A coroutine frame that holds a file-local type looks to GCC like a
    # header's type using the file's anonymous namespace once the file is
    # included into a batch; it is the same program as without batches.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# --- Precompiled headers -----------------------------------------------------
# GCC takes a precompiled header only where every macro it was made with is
# defined the same way and -fPIC/-fPIE agree. So there are two: one made with
# the macros every library shares (for the libraries), one made as a program
# with the macros every test program shares (for the tests). Each target then
# reuses one of them instead of compiling its own. clang (the fuzz build) goes
# without: it has unity batches and builds only a few targets.
option(GS_PCH "Precompile the heavy third-party headers" ON)
if(GS_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(GS_PCH OFF)
endif()

set(GS_PCH_COMMON
  <algorithm> <atomic> <chrono> <condition_variable> <coroutine> <deque> <fstream> <functional>
  <iostream> <map> <memory> <mutex> <optional> <random> <regex> <set> <sstream> <string>
  <string_view> <thread> <unordered_map> <variant> <vector>
  <boost/multiprecision/cpp_int.hpp>
  <QByteArray> <QColor> <QDateTime> <QDir> <QFile> <QHash> <QImage> <QList>
  <QObject> <QPointer> <QRegularExpression> <QString> <QStringList> <QTimer>
  <QUrl> <QVariant> <QVariantMap>
  <nlohmann/json.hpp>)

if(GS_PCH)
  # Boost's targets define this (it only matters to MSVC's automatic linking);
  # defined everywhere, it no longer splits the programs that link Boost from
  # those that do not.
  add_compile_definitions(BOOST_ALL_NO_LIB)

  # The libraries: their shared macros are Core, Gui, Network and Boost's.
  add_library(gs_pch_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
  target_link_libraries(gs_pch_lib PRIVATE Qt6::Core Qt6::Gui Qt6::Network QCoro6::Core QCoro6::Network
    nlohmann_json::nlohmann_json Boost::headers)
  target_precompile_headers(gs_pch_lib PRIVATE ${GS_PCH_COMMON}
    <QNetworkReply> <QNetworkRequest> <QCoro/QCoroTask> <QCoroNetworkReply>)
  set_target_properties(gs_pch_lib PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

  # The test programs: Core and Gui are what every one of them links. QtTest
  # stays out: it reads the test's own folders from macros that differ
  # between the test folders.
  add_executable(gs_pch_test ${CMAKE_CURRENT_LIST_DIR}/pch_anchor_main.cpp)
  target_link_libraries(gs_pch_test PRIVATE Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json)
  target_precompile_headers(gs_pch_test PRIVATE ${GS_PCH_COMMON} <QTemporaryDir> <QProcess>)
  set_target_properties(gs_pch_test PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()

# gs_pch(target): a library reuses the libraries' precompiled header.
function(gs_pch target)
  if(GS_PCH)
    target_precompile_headers(${target} REUSE_FROM gs_pch_lib)
  endif()
endfunction()

# gs_test_program(target): a test program. Its own code is thin glue around
# the libraries, which keep their optimisation; -Og compiles it a fifth
# faster than -O2 and debugs better. Its moc batch is empty, or holds one
# small header, and is cheaper to compile than to load the precompiled
# header for.
set(GS_TEST_OPTIMIZE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
if(GS_PCH)
  target_compile_options(gs_pch_test PRIVATE ${GS_TEST_OPTIMIZE})
endif()
function(gs_test_program target)
  target_compile_options(${target} PRIVATE ${GS_TEST_OPTIMIZE})
  if(GS_PCH)
    target_precompile_headers(${target} REUSE_FROM gs_pch_test)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(bin ${target} BINARY_DIR)
      set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()
