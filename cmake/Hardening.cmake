# The hardening a Debian package gets from dpkg-buildflags with
# hardening=+all: fortified string and memory functions, a strong stack
# protector, stack clash protection, control-flow protection, full RELRO
# with immediate binding, and a position-independent executable.

# Fortifying needs the optimizer: an unoptimized build would only warn.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
    -Werror=format-security)
add_link_options(-Wl,-z,relro -Wl,-z,now)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
    # WORKAROUND: Debian 12's C library start files (Scrt1.o, crti.o,
    # crtn.o) carry no IBT and SHSTK marks, so the linker would drop them
    # from a program whose own code has them all; the program is marked
    # itself. A C library that enforces either still looks at every
    # library loaded, and the system's Qt carries neither mark.
    add_link_options(-Wl,-z,ibt -Wl,-z,shstk)
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
