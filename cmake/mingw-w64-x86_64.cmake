# Cross-build for 64-bit Windows with the MinGW-w64 compilers of a Debian or Ubuntu system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEP_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${ZEP_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${ZEP_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run through Wine, when it is installed.
find_program(ZEP_WINE wine)
if(ZEP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEP_WINE})
endif()
