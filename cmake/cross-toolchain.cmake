# Cross builds for another Debian architecture, as scripts/cross-test makes them: Debian's cross
# compiler for KIVRON_CROSS_TRIPLE, the libraries of that architecture unpacked into the private
# sysroot KIVRON_CROSS_SYSROOT (never installed on the machine), and the programs run under
# qemu-user, which lets ctest run the unit tests as if they were native. Usage:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/cross-toolchain.cmake -DKIVRON_CROSS_TRIPLE=aarch64-linux-gnu
#         -DKIVRON_CROSS_MULTIARCH=aarch64-linux-gnu -DKIVRON_CROSS_PROCESSOR=aarch64
#         -DKIVRON_CROSS_SYSROOT=... -DKIVRON_CROSS_EMULATOR=qemu-aarch64-static ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KIVRON_CROSS_PROCESSOR})
set(CMAKE_CXX_COMPILER ${KIVRON_CROSS_TRIPLE}-g++)
set(CMAKE_C_COMPILER ${KIVRON_CROSS_TRIPLE}-gcc)
# The toolchain file is read again by every try_compile: pass the settings on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KIVRON_CROSS_TRIPLE KIVRON_CROSS_MULTIARCH
     KIVRON_CROSS_PROCESSOR KIVRON_CROSS_SYSROOT KIVRON_CROSS_EMULATOR
     KIVRON_CROSS_NATIVE)
set(CMAKE_LIBRARY_ARCHITECTURE ${KIVRON_CROSS_MULTIARCH})
# The notes of GCC's 32-bit ARM on a parameter passing changed in GCC 7.1 concern code built by
# older compilers, which nothing here links.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Libraries and headers from the sysroot and the cross toolchain only; programs from the machine.
set(CMAKE_FIND_ROOT_PATH ${KIVRON_CROSS_SYSROOT} /usr/${KIVRON_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user finds the architecture's C and C++ run-time libraries in the cross toolchain's tree
# (-L), the sysroot's shared libraries through LD_LIBRARY_PATH and the C library's iconv modules
# through GCONV_PATH; the program itself is static.
set(KIVRON_CROSS_LIBRARIES ${KIVRON_CROSS_SYSROOT}/usr/lib/${KIVRON_CROSS_MULTIARCH})
set(CMAKE_CROSSCOMPILING_EMULATOR ${KIVRON_CROSS_EMULATOR} -L /usr/${KIVRON_CROSS_TRIPLE}
    -E LD_LIBRARY_PATH=${KIVRON_CROSS_LIBRARIES} -E GCONV_PATH=${KIVRON_CROSS_LIBRARIES}/gconv)
# KIVRON_CROSS_NATIVE: the processor runs the programs itself (32-bit x86 on x86-64); the
# architecture's dynamic loader, started as a program, finds the same libraries.
if(KIVRON_CROSS_NATIVE)
  file(GLOB KIVRON_CROSS_LOADER /usr/${KIVRON_CROSS_TRIPLE}/lib/ld-linux*.so.*)
  set(CMAKE_CROSSCOMPILING_EMULATOR env GCONV_PATH=${KIVRON_CROSS_LIBRARIES}/gconv
      ${KIVRON_CROSS_LOADER} --library-path /usr/${KIVRON_CROSS_TRIPLE}/lib:${KIVRON_CROSS_LIBRARIES})
endif()
