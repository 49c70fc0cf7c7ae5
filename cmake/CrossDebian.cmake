# Shared part of the cross toolchains: Debian's cross compiler for GE_CROSS_TRIPLET,
# the target's libraries from Debian's multiarch packages (no sysroot: they lie
# in /usr/lib/<triplet> beside the host's), and qemu-user to run what is built.
# Included by the per-target files beside this one; scripts/test-arm.sh uses them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${GE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GE_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${GE_CROSS_TRIPLET})

# pkg-config must see only the target's .pc files (and the architecture-free ones).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${GE_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The multiarch loader and libraries are on the host's root, so qemu needs no
# prefix; the variable stays overridable for a machine that keeps them elsewhere.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${GE_CROSS_QEMU} CACHE STRING "Runs the target's programs")

# The Java VM: the target's libjvm (openjdk-17-jre-headless:<arch>) with the
# host JDK's headers, which are the same on every Linux architecture (jni_md.h
# picks jlong's type by _LP64). Classes are compiled by the host's javac.
set(GE_CROSS_JAVA_HOME /usr/lib/jvm/java-17-openjdk-${GE_CROSS_DEBIAN_ARCH})
set(JAVA_JVM_LIBRARY ${GE_CROSS_JAVA_HOME}/lib/server/libjvm.so CACHE FILEPATH "")
set(JAVA_INCLUDE_PATH /usr/lib/jvm/default-java/include CACHE PATH "")
set(JAVA_INCLUDE_PATH2 /usr/lib/jvm/default-java/include/linux CACHE PATH "")
set(JAVA_AWT_INCLUDE_PATH /usr/lib/jvm/default-java/include CACHE PATH "")
