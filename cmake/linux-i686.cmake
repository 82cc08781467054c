# Builds for 32-bit x86 Linux with the system's compiler (Debian: g++-multilib), linked
# statically so that qemu-i386 runs the programs on machines whose kernel can't execute 32-bit
# programs: the 32-bit code of the sources, tested under the processor models qemu offers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KLASYFIKATOR_DEBIAN_ARCHITECTURE i386)  # the name of its packages

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")

# The tests start the program through the emulator too; QEMU_CPU in the environment picks the
# processor model, for the tests and the programs they start alike.
find_program(QEMU_I386 qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386})
set(KLASYFIKATOR_TEST_EMULATOR ${QEMU_I386})
