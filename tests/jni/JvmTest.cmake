# ge_add_jvm_test(NAME name SOURCES ... [LIBS ...] [JARS jar-targets...])
#
# A test program that starts a real Java VM (ge::testjvm::start) whose class
# path is the given jars: the program sees it as the string macro
# GE_TEST_JAVA_CLASSPATH (empty without JARS), and the jars are built first.
# Included from every tests folder that has such programs. They carry the
# label "jvm", which a cross build leaves out when the target's VM cannot run.
#
# What such a program needs in its environment, and why:
#  - LSAN_OPTIONS naming tests/jni/jvm-lsan.supp: LeakSanitizer would
#    otherwise report the JVM's own never-freed allocations (about 27 KB, more
#    once a jar is read) and fail the program. The suppressions name only the
#    VM's libraries, so leaks of ours are still caught. Set per test, so it
#    replaces the LSAN_OPTIONS that scripts/test.sh exports (tests/lsan.supp,
#    which lacks the jar reader's entry).
#  - nothing in ASAN_OPTIONS: the JVM handles SIGSEGV itself (implicit null
#    checks, safepoint polls). ASan's default allow_user_segv_handler=1 lets
#    it install its handler; forcing that to 0 crashes the VM.
#  - line-buffered standard output, which TestJvm sets before main: output
#    still buffered when LeakSanitizer ends a process is lost.
function(ge_add_jvm_test)
  cmake_parse_arguments(J "" "NAME" "SOURCES;LIBS;JARS" ${ARGN})
  ge_add_test(NAME ${J_NAME} SOURCES ${J_SOURCES} LIBS ${J_LIBS} ge_test_jvm LABELS jvm
    ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/jni/jvm-lsan.supp")
  set(classpath "")
  foreach(jar ${J_JARS})
    list(APPEND classpath "$<TARGET_PROPERTY:${jar},JAR_FILE>")
    add_dependencies(${J_NAME} ${jar})
  endforeach()
  string(JOIN ":" classpath ${classpath})
  target_compile_definitions(${J_NAME} PRIVATE "GE_TEST_JAVA_CLASSPATH=\"${classpath}\"")
endfunction()
