#!/usr/bin/env bash
# wine64 with the address space laid out the same at every start. With the kernel's random
# layout, about one Wine process in 2 000 finds the fixed address of Windows' shared user data
# taken and dies before it runs ("failed to map the shared user data: c0000018"); a program
# it was meant to be then fails to start. Children inherit the layout. Where the personality
# cannot be set (a container's seccomp filter), Wine runs as it is.
#   tools/windows/wine.sh program.exe [arguments...]
if setarch -R true 2>/dev/null; then
    exec setarch -R /usr/lib/wine/wine64 "$@"
fi
exec /usr/lib/wine/wine64 "$@"
